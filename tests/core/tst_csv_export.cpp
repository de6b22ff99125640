// The spreadsheet export: German separators, RFC 4180 quoting, the formula guard.

#include "services/csv_export.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QTest>

using namespace TestSupport;

class TestCsvExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Cells that contain a semicolon, a quote or a line break are wrapped in quotes, with inner
    // quotes doubled. Text that starts with =, +, -, @ or a tab gets a leading apostrophe. Only
    // the first character triggers this guard, as the inner = row shows.
    void cells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "Muster, Max" << "Muster, Max";
        QTest::newRow("umlaut") << "Jürgen Ärmel" << "Jürgen Ärmel";
        QTest::newRow("semicolon") << "a;b" << "\"a;b\"";
        QTest::newRow("quote") << "Herren \"A\"" << "\"Herren \"\"A\"\"\"";
        QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
        // The guard comes first and the quoting second: the text becomes '=HYPERLINK("x"), and its
        // quotes then force wrapping with each inner quote doubled.
        QTest::newRow("formula =") << "=HYPERLINK(\"x\")" << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("formula +") << "+1" << "'+1";
        QTest::newRow("formula -") << "-2+3" << "'-2+3";
        QTest::newRow("formula @") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1" << "'\t=1";
        QTest::newRow("inner =") << "a=b" << "a=b";
        QTest::newRow("empty") << "" << "";
    }

    void cells()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(CsvExport::textCell(text), cell);
    }

    // Numbers: decimal comma, no trailing zeros, negative numbers stay numbers (no guard).
    void numbers()
    {
        QCOMPARE(CsvExport::numberCell(385), QStringLiteral("385"));
        QCOMPARE(CsvExport::numberCell(401.2), QStringLiteral("401,2"));
        QCOMPARE(CsvExport::numberCell(-123.45), QStringLiteral("-123,45"));
        // The double sum 0.1 + 0.2 is not exactly 0.3, yet the cell reads 0,3. A tiny negative
        // value gives 0 with no minus sign.
        QCOMPARE(CsvExport::numberCell(0.1 + 0.2), QStringLiteral("0,3"));
        QCOMPARE(CsvExport::numberCell(-0.0000001), QStringLiteral("0"));
    }

    void documents()
    {
        TempApp app;
        SyncWait::run(app.provider->loadData());
        // The name starts with = and contains a semicolon, so every row for this shooter shows
        // both the apostrophe guard and the quoting.
        Scheibe s = makeScheibe(1, QStringLiteral("2024-03-01T14:30:00.000"), QStringLiteral("=Ärmel; Jürgen"));
        s.seriesCount = 2;
        SyncWait::run(app.provider->addScheibe(ResultRecord{s, makeSerien(2), {makeTreffer(1, 1)[0], makeTreffer(1, 1, false)[0]}}));
        Scheibe r = makeScheibe(2, QStringLiteral("2024-04-02T09:05:00.000"));
        r.scoringFormat = QStringLiteral("ring");
        // With no best Teiler and zero series, that cell stays empty and the row ends after Serien
        // 0. The row has ten cells against twelve in the header.
        r.bestTeiler.reset();
        r.seriesCount = 0;
        SyncWait::run(app.provider->addScheibe(ResultRecord{r, {}, {}}));
        const RecordMap rows = storedRows(*app.db);

        const QByteArray results = CsvExport::results(rows);
        // The export starts with the three bytes of the UTF-8 byte order mark; mid(3) drops them
        // before decoding.
        QVERIFY(results.startsWith("\xEF\xBB\xBF"));
        // Every row ends in CRLF, so splitting leaves one empty element after the last line.
        QCOMPARE(QString::fromUtf8(results.mid(3)).split(QStringLiteral("\r\n")),
                 QStringList({"Datum;Schütze;Klasse;Disziplin;Wertung;Ringe;Zehntel;Innenzehner;Bester Teiler;Serien;Serie 1;Serie 2",
                              "01.03.2024 14:30;\"'=Ärmel; Jürgen\";;LG;zehntel;385;401,2;12;23,5;2;100,1;101,1",
                              "02.04.2024 09:05;Muster, Max;;LG;ring;385;401,2;12;;0",
                              ""}));

        const QStringList shots = QString::fromUtf8(CsvExport::shots(rows).mid(3)).split(QStringLiteral("\r\n"));
        // The shot made with false exports with empty X and Y cells, while the first shot keeps
        // its coordinates.
        QCOMPARE(shots, QStringList({"Datum;Schütze;Disziplin;Serie;Schuss;Ring;Zehntel;X;Y",
                                     "01.03.2024 14:30;\"'=Ärmel; Jürgen\";LG;1;1;9;9,5;-300;120",
                                     "01.03.2024 14:30;\"'=Ärmel; Jürgen\";LG;2;1;9;9,5;;",
                                     ""}));
    }
};

QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csv_export.moc"
