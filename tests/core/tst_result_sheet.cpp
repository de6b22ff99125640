// The printed result sheet read back as a PDF viewer reads it: A4 pages, the header, every series
// with each shot, the group block only where shots have positions, further pages for long results.

#include "pdf_pages.h"
#include "record_builders.h"
#include "result_sheet.h"
#include "ringfolio_error.h"
#include "test_support.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// A result of serien x shots; shot k of series i has a value no other shot has, so each one can
// be found in the text.
ResultRecord record(int serien, int shots, bool positions, const QString &format = QStringLiteral("zehntel"))
{
    ResultRecord r;
    r.scheibe = makeScheibe(42, QStringLiteral("2024-03-01T14:30:00.000"), QStringLiteral("Ärmel, Jürgen"));
    r.scheibe.id = 7;
    r.scheibe.scoringFormat = format;
    r.scheibe.shooterClass = QStringLiteral("Herren I");
    r.serien = makeSerien(serien);
    r.treffer = makeTreffer(serien, shots, positions);
    for (int i = 0; i < serien; ++i) {
        for (int k = 0; k < shots; ++k) {
            Treffer &t = r.treffer[i][k];
            t.ring01 = 1.0 + (i * shots + k) * 0.1;
            t.ring = std::floor(t.ring01);
        }
    }
    return r;
}

// The whitespace-separated words of a text.
QStringList words(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The text of a page's series table (after its header row): the shot numbers of the target
// diagram above it do not count.
QString tableText(const QString &page)
{
    const qsizetype header = page.indexOf(QStringLiteral("Summe"));
    return header < 0 ? QString() : page.mid(header);
}

} // namespace

class TestResultSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetHoldsTheResult_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("positions");
        QTest::newRow("tenths, with positions") << QStringLiteral("zehntel") << true;
        QTest::newRow("rings, without positions") << QStringLiteral("ring") << false;
    }

    // One A4 page whose text holds the header, the total, every series with its total and every
    // shot with its number over the whole result; the group block only with positions.
    void sheetHoldsTheResult()
    {
        QFETCH(QString, format);
        QFETCH(bool, positions);
        const ResultRecord r = record(4, 10, positions, format);
        const ResultSheet sheet(r, AppSettings());
        QCOMPARE(sheet.hasGroup(), positions);
        const PdfPages pdf = readPdfPages(sheet.toPdf());
        QCOMPARE(pdf.count(), 1);
        QCOMPARE(qRound(pdf.sizes[0].width()), 595);
        QCOMPARE(qRound(pdf.sizes[0].height()), 842);

        const QString text = pdf.texts[0];
        const bool zehntel = format == QLatin1String("zehntel");
        for (const QString &expected :
             {QStringLiteral("Ärmel, Jürgen"), QStringLiteral("Herren I"), QStringLiteral("01.03.2024 14:30"),
              zehntel ? QStringLiteral("401.2 (385)") : QStringLiteral("385 (401.2)"), QStringLiteral("Innenzehner"),
              QStringLiteral("Bester Teiler"), QStringLiteral("23.5"), QStringLiteral("0x2A"),
              zehntel ? QStringLiteral("LG (Luftgewehr) 0.1") : QStringLiteral("LG (Luftgewehr)")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
        }
        const QStringList all = words(tableText(text));
        for (int i = 0; i < r.serien.size(); ++i) {
            const Serie &s = r.serien[i];
            const QString total = zehntel ? QStringLiteral("%1 (%2)").arg(s.totalRing01, 0, 'f', 1).arg(s.totalRing, 0, 'f', 0)
                                          : QStringLiteral("%1 (%2)").arg(s.totalRing, 0, 'f', 0).arg(s.totalRing01, 0, 'f', 1);
            QVERIFY2(QRegularExpression(QStringLiteral("Serie %1\\s+.*%2\\n").arg(i + 1).arg(QRegularExpression::escape(total)))
                         .match(text).hasMatch(),
                     qPrintable(QStringLiteral("series %1 with %2").arg(i + 1).arg(total)));
            for (const Treffer &t : r.treffer[i]) {
                const QString value = zehntel ? QString::number(t.ring01, 'f', 1) : QString::number(t.ring, 'f', 0);
                QVERIFY2(all.contains(value), qPrintable(value));
            }
        }
        for (int n = 1; n <= 40; ++n)
            QVERIFY2(all.contains(QString::number(n)), qPrintable(QString::number(n)));
        QCOMPARE(text.contains(QStringLiteral("Hüllkreisradius")), positions);
        QCOMPARE(text.contains(QStringLiteral("MPI ")), positions);
        QCOMPARE(text.contains(QStringLiteral("Mittlerer Radius")), positions);
        QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));
    }

    // Shots that do not fit go on to further pages, each A4 with the table's continuation; no
    // series is lost or printed twice, and a series longer than a line wraps without losing shots.
    void manyShotsGoOnFurtherPages()
    {
        ResultRecord r = record(30, 10, true);
        // One long series: 25 shots on three lines.
        r.treffer[29] += makeTreffer(1, 15, true).first();
        const ResultSheet sheet(r, AppSettings());
        const PdfPages pdf = readPdfPages(sheet.toPdf());
        QCOMPARE(pdf.count(), sheet.pageCount());
        QCOMPARE(pdf.count(), 2);
        for (const QSizeF &size : pdf.sizes) {
            QCOMPARE(qRound(size.width()), 595);
            QCOMPARE(qRound(size.height()), 842);
        }
        QVERIFY(pdf.texts[1].contains(QStringLiteral("Serien (Fortsetzung)")));
        QVERIFY(pdf.texts[1].contains(QStringLiteral("Seite 2 von 2")));
        QVERIFY(!pdf.texts[1].contains(QStringLiteral("Hüllkreisradius")));
        for (int i = 1; i <= 30; ++i) {
            const QRegularExpression label(QStringLiteral("\\bSerie %1\\b").arg(i));
            const int onFirst = int(pdf.texts[0].count(label));
            const int onSecond = int(pdf.texts[1].count(label));
            QVERIFY2(onFirst + onSecond == 1, qPrintable(QStringLiteral("Serie %1: %2 + %3").arg(i).arg(onFirst).arg(onSecond)));
        }
        const QStringList all = words(tableText(pdf.texts[0]) + tableText(pdf.texts[1]));
        for (int n = 1; n <= 315; ++n)
            QVERIFY2(all.contains(QString::number(n)), qPrintable(QStringLiteral("shot %1").arg(n)));
    }

    // Paper smaller than A4 (a printer set to Letter): the page shrinks to fit, its footer stays
    // on the paper; on A4 the footer sits where the layout puts it.
    void smallerPaperShrinks()
    {
        for (const auto &[size, height] : {std::pair{QPageSize::A4, 842.0}, std::pair{QPageSize::Letter, 792.0}}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            {
                QPdfWriter writer(&buffer);
                writer.setPageLayout(QPageLayout(QPageSize(size), QPageLayout::Portrait, QMarginsF()));
                ResultSheet(record(4, 10, true), AppSettings()).paint(writer);
            }
            const PdfPages pdf = readPdfPages(bytes);
            QCOMPARE(pdf.count(), 1);
            QCOMPARE(qRound(pdf.sizes[0].height()), qRound(height));
            double footerBottom = 0;
            for (const PdfPages::Word &word : pdf.words[0]) {
                if (word.text == QLatin1String("Seite"))
                    footerBottom = word.box.bottom();
            }
            QVERIFY2(footerBottom > height - 60 && footerBottom < height - 20, qPrintable(QString::number(footerBottom)));
        }
    }

    // A result without series (entered by hand) still prints, saying so.
    void resultWithoutSerien()
    {
        ResultRecord r = record(0, 0, false);
        const PdfPages pdf = readPdfPages(ResultSheet(r, AppSettings()).toPdf());
        QCOMPARE(pdf.count(), 1);
        QVERIFY(pdf.texts[0].contains(QStringLiteral("Keine Serien vorhanden")));
        QVERIFY(pdf.texts[0].contains(QStringLiteral("Ärmel, Jürgen")));
    }

    void proposedFileName_data()
    {
        QTest::addColumn<QString>("shooter");
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Muster, Max" << "LG" << "2024-03-01_1430_LG_Muster_Max_7.pdf";
        QTest::newRow("umlauts stay, separators go") << "Ärmel / Jürgen" << "LP 0.1 40 Schuss"
                                                     << "2024-03-01_1430_LP_0_1_40_Schuss_Ärmel_Jürgen_7.pdf";
        QTest::newRow("nothing left of a part") << "../.." << "" << "2024-03-01_1430_7.pdf";
    }

    // Names that every file system takes: no separators, no dots before the extension, unique
    // by the database id.
    void proposedFileName()
    {
        QFETCH(QString, shooter);
        QFETCH(QString, discipline);
        QFETCH(QString, expected);
        Scheibe s = makeScheibe(42, QStringLiteral("2024-03-01T14:30:00.000"), shooter, discipline);
        s.id = 7;
        QCOMPARE(ResultSheet::proposedFileName(s), expected);
    }

    // A file that cannot be written is a German error, and nothing half-written is left behind.
    void unwritableTarget()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("fehlt/blatt.pdf"));
        const QString failure = failureOf([&] { ResultSheet(record(1, 10, true), AppSettings()).writePdf(target); });
        QCOMPARE(failure, QStringLiteral("Exception: Die Datei %1 kann nicht geschrieben werden.").arg(target));
        QVERIFY(!QFile::exists(target));

        const QString written = dir.filePath(QStringLiteral("blatt.pdf"));
        ResultSheet(record(1, 10, true), AppSettings()).writePdf(written);
        QVERIFY(readPdfFile(written).allText().contains(QStringLiteral("Ärmel, Jürgen")));
    }
};

QTEST_MAIN(TestResultSheet)
#include "tst_result_sheet.moc"
