#include "ringfolio_error.h"
#include "services/meyton_import_service.h"
#include "services/sum_check.h"
#include "sheet_pdf_writer.h"
#include "temp_app.h"

#include "sync_wait.h"
#include "test_support.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

QList<QList<double>> threeSeries()
{
    return {{10.4, 9.7, 9.7, 10.9, 10.8, 10.6, 10.0, 9.6, 10.6, 10.5},
            {9.7, 10.8, 9.6, 10.1, 10.0, 8.9, 10.2, 9.9, 10.3, 9.0},
            {8.8, 10.7, 9.0, 8.7, 10.9, 8.9, 8.2, 9.6, 10.2, 10.0}};
}

// A store whose writes wait until its gate opens (as the first write of a window just started
// waits for the worker to read the whole list); like the worker, it stores in the order it is
// given the results.
class GatedStore : public ResultStore
{
public:
    QTimer gate;
    bool open = false;
    QList<QString> given;
    int written = 0;

    GatedStore() { gate.setSingleShot(true); }

    QCoro::Task<qint64> addScheibe(ResultRecord record) override
    {
        given << record.scheibe.pdfPath.value_or(QString());
        const qint64 id = given.size();
        if (!open) {
            co_await qCoro(&gate, &QTimer::timeout);
            open = true;
        }
        ++written;
        co_return id;
    }
    QCoro::Task<qint64> replaceScheibe(qint64, ResultRecord) override { throw std::logic_error("not used"); }
    QCoro::Task<void> addResults(QList<ResultRecord>, std::function<void(qint64, qint64)>) override
    {
        throw std::logic_error("not used");
    }
};

} // namespace

class TestMeytonImportService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> m_app;

    AppProvider &provider() { return *m_app->provider; }

    QString writeSheet(const QString &name, const QStringList &text, const QByteArray &drawing = {})
    {
        SheetPdfWriter writer;
        writer.textLines(text);
        if (!drawing.isEmpty())
            writer.drawing(drawing);
        const QString path = m_app->dir.filePath(name);
        if (!writer.save(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QString writeSheetFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_app->dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(name));
        file.write(content);
        return file.fileName();
    }

    qint64 importFile(const QString &path)
    {
        return SyncWait::run(MeytonImportService::importFile(path, provider())).id;
    }

    QList<Treffer> shotsOf(qint64 scheibeId)
    {
        return m_app->db->getTrefferForScheibe(scheibeId);
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TempApp>();
        SyncWait::run(provider().loadData());
    }

    // Three series of ten shots without positions: one Scheibe with everything from the sheet
    // and the path it came from, three series numbered as printed, shots numbered 1 to 10 in
    // each series.
    void importWithoutPositions()
    {
        const QString path = writeSheet(QStringLiteral("ohne.pdf"),
                                        SheetPdfWriter::sheetText(threeSeries(), true, QStringLiteral("LG 40 Schuss")));
        const qint64 id = importFile(path);

        QCOMPARE(provider().scheiben().size(), 1);
        const Scheibe &s = provider().scheiben().first();
        QCOMPARE(*s.id, id);
        QCOMPARE(s.scheibenId, 0x3959d7a8);
        QCOMPARE(s.shooterName, QStringLiteral("Mustermann, Max"));
        QCOMPARE(s.discipline, QStringLiteral("LG 40 Schuss"));
        QCOMPARE(s.shooterClass, QStringLiteral("Herren I"));
        QCOMPARE(s.date.toIsoString(), QStringLiteral("2024-03-01T14:30:00.000"));
        QCOMPARE(s.totalRing, 281.0);
        QCOMPARE(s.totalRing01, 296.3);
        QCOMPARE(s.innerZehner, 10);
        QCOMPARE(s.bestTeiler, std::optional<double>(21.2));
        QCOMPARE(s.seriesCount, 3);
        QCOMPARE(s.pdfPath, std::optional<QString>(path));
        QCOMPARE(s.targetType, QStringLiteral("lg"));
        QCOMPARE(s.scoringFormat, QStringLiteral("zehntel"));

        const std::optional<ResultRecord> record = m_app->db->getResult(id);
        QVERIFY(record);
        const QList<Serie> &serien = record->serien;
        QCOMPARE(serien.size(), 3);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(serien[k].serieNumber, k + 1);
            const QList<Treffer> &shots = record->treffer[k];
            QCOMPARE(shots.size(), 10);
            for (int i = 0; i < 10; ++i) {
                QCOMPARE(shots[i].shotNumber, i + 1);
                QCOMPARE(shots[i].ring01, threeSeries()[k][i]);
                QCOMPARE(shots[i].ring, std::trunc(threeSeries()[k][i]));
                QVERIFY(!shots[i].posX && !shots[i].posY);
                // The sheet marks its inner tens (10.3 and above here): every shot says yes or no.
                QCOMPARE(shots[i].innerZehner, std::optional<bool>(threeSeries()[k][i] >= 10.3));
            }
        }
    }

    // The printed inner tens are checked against the sheet's marks at import: 11 printed where the
    // sheet marks 10 disagrees (its 16 tens would allow 11), and the result is stored as read. A
    // sheet without marks keeps its shots unmarked and is bound by its tens.
    void innerTensAgainstTheMarks()
    {
        QStringList text = SheetPdfWriter::sheetText(threeSeries(), true, QStringLiteral("LG 40 Schuss"));
        const qsizetype line = text.indexOf(QStringLiteral("Innenzehner: 10"));
        QVERIFY(line >= 0);
        text[line] = QStringLiteral("Innenzehner: 11");
        const qint64 id = importFile(writeSheet(QStringLiteral("markiert.pdf"), text));
        QCOMPARE(provider().sumsDisagree(), QSet<qint64>{id});
        const std::optional<ResultRecord> record = m_app->db->getResult(id);
        QCOMPARE(record->scheibe.innerZehner, 11);
        QCOMPARE(SumCheck::disagreements(*record), QStringList{"Innenzehner stimmen nicht: markiert 10, gedruckt 11"});

        QStringList unmarked = text.replaceInStrings(QStringLiteral("*"), QString());
        unmarked.replaceInStrings(QStringLiteral("ID: "), QStringLiteral("ID: 1"));
        const qint64 plain = importFile(writeSheet(QStringLiteral("ohne_marken.pdf"), unmarked));
        QVERIFY(plain != id);
        QCOMPARE(provider().sumsDisagree(), QSet<qint64>{id});
        for (const Treffer &shot : shotsOf(plain))
            QCOMPARE(shot.innerZehner, std::nullopt);
    }

    // Positions reach the stored shots; a series without shot values is stored without shots.
    void positionsAndEmptySeries()
    {
        QStringList text = SheetPdfWriter::sheetText({{9.5, 10.1, 9.9, 10.0, 8.7, 9.3}}, false, QStringLiteral("LG"));
        text.insert(text.indexOf(QStringLiteral("beste Teiler:      21.2 (3.)   32.8 (1.)    83.6 (2.)")),
                    QStringLiteral("Serie 2: 0 (0.0)"));
        const QList<ShotCoordinate> positions{{100, 100}, {-50, 20}, {0, 300}, {40, -40}, {-200, -5}, {77, 66}};
        const qint64 id = importFile(
            writeSheet(QStringLiteral("mit.pdf"), text, SheetDrawing::bezierSheet(positions).text()));

        const std::optional<ResultRecord> record = m_app->db->getResult(id);
        QVERIFY(record);
        QCOMPARE(record->serien.size(), 2);
        QCOMPARE(record->treffer[1].size(), 0);
        const QList<Treffer> shots = shotsOf(id);
        QCOMPARE(shots.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QVERIFY(std::fabs(*shots[i].posX - positions[i].x) < 1);
            QVERIFY(std::fabs(*shots[i].posY - positions[i].y) < 1);
        }
    }

    // The same sheet again replaces the first import; with the developer switch on both stay.
    // Two different sheets without document id both stay stored.
    void duplicates()
    {
        const QString path = writeSheet(QStringLiteral("a.pdf"),
                                        SheetPdfWriter::sheetText(threeSeries(), true, QStringLiteral("LG")));
        const qint64 first = importFile(path);
        const qint64 second = importFile(path);
        QCOMPARE(provider().scheiben().size(), 1);
        QCOMPARE(*provider().scheiben().first().id, second);
        QVERIFY(first != second);

        SyncWait::run(provider().setDevModeAllowDuplicates(true));
        importFile(path);
        QCOMPARE(provider().scheiben().size(), 2);
        SyncWait::run(provider().setDevModeAllowDuplicates(false));

        QStringList one = SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LP"));
        QStringList other = SheetPdfWriter::sheetText({{8.5, 10.4}}, true, QStringLiteral("LP"));
        one.removeIf([](const QString &line) { return line.startsWith(QLatin1String("ID:")); });
        other.removeIf([](const QString &line) { return line.startsWith(QLatin1String("ID:")); });
        importFile(writeSheet(QStringLiteral("one.pdf"), one));
        importFile(writeSheet(QStringLiteral("other.pdf"), other));
        QCOMPARE(provider().scheiben().size(), 4);
    }

    // Several sheets: read ahead on other threads but stored and reported in the given order; a
    // sheet that fails is reported and the others are stored.
    void importFilesInOrder()
    {
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            QStringList text = SheetPdfWriter::sheetText({{9.5, 10.1, 8.0 + 0.1 * i}}, true, QStringLiteral("LG"));
            text.removeIf([](const QString &line) { return line.startsWith(QLatin1String("ID:")); });
            paths << writeSheet(QStringLiteral("folder_%1.pdf").arg(i), text);
        }
        paths[3] = m_app->dir.filePath(QStringLiteral("fehlt.pdf"));
        QList<QByteArray> nativePaths;
        for (const QString &path : paths)
            nativePaths << QFile::encodeName(path);
        // One name in Latin-1 among them: read by its bytes, kept as a copy.
        nativePaths[4] = QFile::encodeName(m_app->dir.path()) + '/' + latin1SheetName();
        QCOMPARE(std::rename(QFile::encodeName(paths[4]).constData(), nativePaths[4].constData()), 0);
        const QTemporaryDir copies;
        QList<qsizetype> order;
        QList<qint64> ids;
        QString failure;
        QString copy;
        const MeytonImportService::Summary summary = SyncWait::run(MeytonImportService::importFiles(
            nativePaths, copies.path(), provider(),
            [&](qsizetype index, const MeytonImportService::Imported *imported, const std::exception *error) {
                order << index;
                QVERIFY((imported == nullptr) != (error == nullptr));
                if (imported)
                    ids << imported->id;
                else
                    failure = errorDisplayText(*error);
                if (imported && index == 4)
                    copy = imported->copy;
                else if (imported)
                    QVERIFY(imported->copy.isEmpty());
            }));
        QCOMPARE(order, QList<qsizetype>({0, 1, 2, 3, 4, 5}));
        QCOMPARE(summary.imported, 5);
        QCOMPARE(summary.failed, 1);
        QCOMPARE(copy, QDir(copies.path()).filePath(QStringLiteral("Ergebnis__.pdf")));
        QCOMPARE(failure, failureOf([&] { importFile(paths[3]); }));
        QVERIFY(failure.contains(QLatin1String("fehlt.pdf")));
        QCOMPARE(ids.size(), 5);
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
        QCOMPARE(provider().scheiben().size(), 5);
        for (const Scheibe &s : provider().scheiben())
            QVERIFY(s.pdfPath != paths[3]);
        QCOMPARE(provider().scheiben().at(1).pdfPath, std::optional<QString>(copy)); // the newest but one
        QCOMPARE(::unlink(nativePaths[4].constData()), 0); // QTemporaryDir cannot name it
    }

    // The batch both front ends use: each sheet is reported as soon as it is stored or has failed
    // (the progress), a bad sheet in the middle does not stop the rest, sheets handed in while it
    // runs join it, and the summary counts what happened. Stopped, it stores nothing more and
    // leaves no copy of a sheet it had read ahead.
    void batchReportsEachSheetAndStops()
    {
        QList<QByteArray> queue;
        const auto sheet = [&](int i, bool withDrawing = true) {
            QStringList text = SheetPdfWriter::sheetText({{9.5, 10.1, 8.0 + 0.1 * i}}, true, QStringLiteral("LG"));
            text.removeIf([](const QString &line) { return line.startsWith(QLatin1String("ID:")); });
            // Without a drawing the sheet is stored without positions.
            const QList<ShotCoordinate> positions{{100, 100}, {-50, 20}, {0, 300}};
            return QFile::encodeName(writeSheet(QStringLiteral("stapel_%1.pdf").arg(i), text,
                                                withDrawing ? SheetDrawing::matrixSheet(positions).text() : QByteArray()));
        };
        queue << sheet(0) << sheet(1, false) << QFile::encodeName(m_app->dir.filePath(QStringLiteral("notizen.txt")))
              << QFile::encodeName(writeSheetFile(QStringLiteral("kaputt.pdf"), "%PDF-1.4 nothing else")) << sheet(2);
        QStringList outcomes;
        MeytonImportService::Batch batch;
        batch.next = [&]() -> std::optional<QByteArray> {
            if (queue.isEmpty())
                return std::nullopt;
            return queue.takeFirst();
        };
        batch.report = [&](qsizetype index, const MeytonImportService::Imported *imported, const std::exception *error) {
            QVERIFY((imported == nullptr) != (error == nullptr));
            outcomes << QStringLiteral("%1:%2").arg(index).arg(imported ? QStringLiteral("stored") : errorDisplayText(*error).section(QLatin1Char(':'), 0, 1));
            // Shown together at the end of the batch (the interval is long), never before stored.
            QVERIFY(provider().scheiben().size() <= outcomes.filter(QStringLiteral("stored")).size());
            if (index == 3)
                queue << sheet(3); // handed in while the batch runs
        };
        batch.pdfNamesOnly = true;
        const QTemporaryDir copies;
        provider().setBatchInterval(std::chrono::hours(1));
        MeytonImportService::Summary summary = SyncWait::run(MeytonImportService::importBatch(batch, copies.path(), provider()));
        provider().setBatchInterval(std::chrono::milliseconds(100));
        QCOMPARE(outcomes.size(), 6);
        QCOMPARE(outcomes.mid(0, 3), QStringList({"0:stored", "1:stored", "2:Exception: Keine PDF-Datei"}));
        QVERIFY2(outcomes.at(3).startsWith(QLatin1String("3:Exception")), qPrintable(outcomes.at(3)));
        QCOMPARE(outcomes.mid(4), QStringList({"4:stored", "5:stored"}));
        QCOMPARE(summary.imported, 4);
        QCOMPARE(summary.failed, 2);
        QCOMPARE(summary.withoutPositions, 1);
        QCOMPARE(provider().scheiben().size(), 4);

        // Stopped once the first sheet is reported: nothing more is reported, and a sheet read ahead
        // (one of them copied for its name) is either stored (it was handed to the store already)
        // or leaves nothing behind.
        const QByteArray folder = QFile::encodeName(m_app->dir.path()) + '/';
        QVERIFY(writeNativeFile(folder + latin1SheetName(), SheetPdfWriter().textLines(SheetPdfWriter::sheetText({{7.7}}, true, QStringLiteral("LP"))).build()));
        queue = {sheet(10), folder + latin1SheetName(), sheet(11), sheet(12)};
        outcomes.clear();
        bool stop = false;
        batch.report = [&](qsizetype index, const MeytonImportService::Imported *, const std::exception *) {
            outcomes << QString::number(index);
            stop = true;
        };
        batch.stop = [&] { return stop; };
        summary = SyncWait::run(MeytonImportService::importBatch(batch, copies.path(), provider()));
        QCOMPARE(outcomes, QStringList{"0"});
        QCOMPARE(summary.imported, 1);
        // Shown shortly after, though the batch was stopped.
        QTRY_VERIFY(provider().scheiben().size() >= 5);
        QSet<QString> kept;
        for (const Scheibe &s : provider().scheiben())
            kept.insert(s.pdfPath.value_or(QString()));
        for (const QString &copy : QDir(copies.path()).entryList(QDir::Files))
            QVERIFY2(kept.contains(QDir(copies.path()).filePath(copy)), qPrintable(copy));
        QCOMPARE(::unlink((folder + latin1SheetName()).constData()), 0);
    }

    // While a write waits, the batch goes on reading the sheets after it (not only as many as
    // there are cores) and hands the next ones to the store, and still stores and reports them in
    // the order they were handed out.
    void batchReadsOnWhileAWriteWaits()
    {
        QList<QByteArray> sheets;
        for (int i = 0; i < 12; ++i) {
            QStringList text = SheetPdfWriter::sheetText({{9.5, 10.1, 8.0 + 0.1 * i}}, true, QStringLiteral("LG"));
            text.removeIf([](const QString &line) { return line.startsWith(QLatin1String("ID:")); });
            sheets << QFile::encodeName(writeSheet(QStringLiteral("voraus_%1.pdf").arg(i), text));
        }
        qsizetype asked = 0;
        MeytonImportService::Batch batch;
        batch.next = [&]() -> std::optional<QByteArray> {
            if (asked == sheets.size())
                return std::nullopt;
            return sheets.at(asked++);
        };
        QList<qsizetype> reported;
        batch.report = [&](qsizetype index, const MeytonImportService::Imported *, const std::exception *error) {
            QVERIFY(!error);
            reported << index;
        };
        GatedStore store;
        QCoro::Task<MeytonImportService::Summary> importing =
            MeytonImportService::importBatch(batch, m_app->dir.path(), store);
        QTRY_COMPARE(asked, sheets.size());
        // The sheets after it are handed to the store without waiting for the first to come back.
        QTRY_VERIFY(store.given.size() > 1);
        QCOMPARE(store.written, 0);
        QVERIFY(reported.isEmpty());
        store.gate.start(0);
        const MeytonImportService::Summary summary = SyncWait::run(std::move(importing));
        QCOMPARE(summary.imported, sheets.size());
        QCOMPARE(reported.size(), sheets.size());
        QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
        QStringList expected;
        for (const QByteArray &sheet : sheets)
            expected << QFile::decodeName(sheet);
        QCOMPARE(store.given, expected);
        QCOMPARE(store.written, sheets.size());
    }

    // A file whose name is not UTF-8 (Latin-1 "Ergebnis_ä.pdf") cannot be named by a QString:
    // it is read by its bytes and copied under a UTF-8 name, and the result keeps the copy, which
    // shows and imports again. What fails leaves no copy behind; a name that is text is imported
    // from where it is.
    void nativeFileNames()
    {
        const QByteArray folder = QFile::encodeName(m_app->dir.path()) + '/';
        const QByteArray sheet = SheetPdfWriter().textLines(SheetPdfWriter::sheetText(threeSeries(), true, QStringLiteral("LG"))).build();
        QVERIFY(writeNativeFile(folder + latin1SheetName(), sheet));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(folder + latin1SheetName()))); // what Qt alone makes of it
        const QTemporaryDir copies;
        const QString copyFolder = copies.filePath(QStringLiteral("anhang")); // made when needed

        const auto imported =
            SyncWait::run(MeytonImportService::importNativeFile(folder + latin1SheetName(), copyFolder, provider()));
        const QString copy = QDir(copyFolder).filePath(QStringLiteral("Ergebnis__.pdf"));
        QCOMPARE(imported.copy, copy);
        QCOMPARE(provider().scheiben().size(), 1);
        QCOMPARE(provider().scheiben().first().pdfPath, std::optional<QString>(copy));
        QCOMPARE(shotsOf(imported.id).size(), 30);
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), sheet);
        // The copy is what a re-import reads.
        const qint64 again = SyncWait::run(MeytonImportService::reimport(provider().scheiben().first(), provider()));
        QCOMPARE(shotsOf(again).size(), 30);

        // A second import of the same name gets a copy of its own (and replaces the first result,
        // the same sheet).
        const auto second =
            SyncWait::run(MeytonImportService::importNativeFile(folder + latin1SheetName(), copyFolder, provider()));
        QCOMPARE(second.copy, QDir(copyFolder).filePath(QStringLiteral("Ergebnis___1.pdf")));

        // Not a sheet, missing, a folder: the error names the file as well as text can, no copy stays.
        const QStringList before = QDir(copyFolder).entryList(QDir::Files);
        QVERIFY(writeNativeFile(folder + "Handbuch_\xfc.pdf", SheetPdfWriter().textLines({QStringLiteral("Handbuch")}).build()));
        QVERIFY(::mkdir((folder + "Ordner_\xf6.pdf").constData(), 0700) == 0);
        const QString shown = QFile::decodeName(folder);
        for (const auto &[name, message] :
             {std::pair{QByteArray("Handbuch_\xfc.pdf"), QStringLiteral("Exception: Keine Meyton-Ergebnisliste erkannt")},
              std::pair{QByteArray("fehlt_\xe4.pdf"),
                        QStringLiteral("Exception: Die Datei gibt es nicht: %1fehlt_\uFFFD.pdf").arg(shown)},
              std::pair{QByteArray("Ordner_\xf6.pdf"),
                        QStringLiteral("Exception: Das ist ein Ordner, keine Datei: %1Ordner_\uFFFD.pdf").arg(shown)}}) {
            QCOMPARE(failureOf([&] {
                         SyncWait::run(MeytonImportService::importNativeFile(folder + name, copyFolder, provider()));
                     }),
                     message);
        }
        QCOMPARE(QDir(copyFolder).entryList(QDir::Files), before);
        QCOMPARE(provider().scheiben().size(), 1);

        // A name that is UTF-8, given as bytes: imported from its own path, nothing copied.
        const QString plain = writeSheet(QStringLiteral("Übung.pdf"), SheetPdfWriter::sheetText({{9.5}}, true, QStringLiteral("LP")));
        const auto direct = SyncWait::run(MeytonImportService::importNativeFile(QFile::encodeName(plain), copyFolder, provider()));
        QVERIFY(direct.copy.isEmpty());
        QVERIFY(std::any_of(provider().scheiben().cbegin(), provider().scheiben().cend(),
                            [&](const Scheibe &s) { return s.id == direct.id && s.pdfPath == plain; }));
        QCOMPARE(QDir(copyFolder).entryList(QDir::Files), before);

        // QTemporaryDir cannot name these either.
        for (const QByteArray &name : {latin1SheetName(), QByteArray("Handbuch_\xfc.pdf")})
            QCOMPARE(::unlink((folder + name).constData()), 0);
        QCOMPARE(::rmdir((folder + "Ordner_\xf6.pdf").constData()), 0);
    }

    // A parse failure stores nothing.
    void failedParseStoresNothing()
    {
        QStringList text = SheetPdfWriter::sheetText(threeSeries(), true, QStringLiteral("LG"));
        text.append(QStringLiteral("Ergebnis: 1.2.3 (4)"));
        text.removeIf([](const QString &line) { return line.startsWith(QLatin1String("Ergebnis: ")) && !line.contains(QLatin1String("1.2.3")); });
        QCOMPARE(failureOf([&] { importFile(writeSheet(QStringLiteral("bad.pdf"), text)); }),
                 QStringLiteral("FormatException: Invalid double"));
        QVERIFY(provider().scheiben().isEmpty());
        QCOMPARE(m_app->db->counts().scheiben, 0);
    }

    // Re-import reads the stored file again and puts the fresh result in place of the old one.
    void reimport()
    {
        const QString path = writeSheet(QStringLiteral("re.pdf"),
                                        SheetPdfWriter::sheetText(threeSeries(), true, QStringLiteral("LG")));
        const qint64 oldId = importFile(path);
        // The sheet was corrected on disk since: the re-import reads the new content.
        writeSheet(QStringLiteral("re.pdf"), SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LP")));

        const Scheibe stored = provider().scheiben().first();
        const qint64 newId = SyncWait::run(MeytonImportService::reimport(stored, provider()));
        QVERIFY(newId != oldId);
        QCOMPARE(provider().scheiben().size(), 1);
        QCOMPARE(*provider().scheiben().first().id, newId);
        QCOMPARE(provider().scheiben().first().discipline, QStringLiteral("LP"));
        QCOMPARE(provider().scheiben().first().pdfPath, std::optional<QString>(path));
        QVERIFY(m_app->db->getSerienForScheibe(oldId).isEmpty());
        QCOMPARE(shotsOf(newId).size(), 2);
    }

    // Without a stored path, or when the stored file was moved or no longer reads as a sheet, the
    // re-import fails and the old result stays as it was.
    void reimportKeepsOldResult()
    {
        const QString path = writeSheet(QStringLiteral("keep.pdf"),
                                        SheetPdfWriter::sheetText(threeSeries(), true, QStringLiteral("LG")));
        const qint64 id = importFile(path);
        Scheibe stored = provider().scheiben().first();
        auto unchanged = [&] {
            QCOMPARE(provider().scheiben().size(), 1);
            QCOMPARE(*provider().scheiben().first().id, id);
            QCOMPARE(shotsOf(id).size(), 30);
        };

        Scheibe withoutPath = stored;
        withoutPath.pdfPath.reset();
        QCOMPARE(failureOf([&] { SyncWait::run(MeytonImportService::reimport(withoutPath, provider())); }),
                 QStringLiteral("Exception: Kein gespeichertes PDF für diesen Eintrag"));
        withoutPath.pdfPath = QString();
        QCOMPARE(failureOf([&] { SyncWait::run(MeytonImportService::reimport(withoutPath, provider())); }),
                 QStringLiteral("Exception: Kein gespeichertes PDF für diesen Eintrag"));
        unchanged();

        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        QCOMPARE(failureOf([&] { SyncWait::run(MeytonImportService::reimport(stored, provider())); }),
                 QStringLiteral("Exception: Die Datei gibt es nicht: ") + path);
        unchanged();

        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("%PDF-1.4\nnothing else\n");
        garbage.close();
        QVERIFY(failureOf([&] { SyncWait::run(MeytonImportService::reimport(stored, provider())); }) != QStringLiteral("(no failure)"));
        unchanged();
    }
};

QTEST_GUILESS_MAIN(TestMeytonImportService)
#include "tst_meyton_import_service.moc"
