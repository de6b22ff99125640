/*
 * Drives DbTabController over a temporary app holding one result with two series, the first with
 * three shots of which the third has no position. The tests check how stored values become
 * display, one-decimal and edit text, which rows and shot columns turn editable with the
 * provider's dev-mode edit flag, that saveValue writes, reloads and emits edited or refuses a
 * value without touching the stored record, and that reparsing a result's PDF replaces it or, when
 * the file is gone or unreadable, leaves it as it was. Every asynchronous call is awaited with
 * SyncWait::run.
 */
#include "db_tab_controller.h"
#include "db_value_text.h"
#include "services/meyton_import_service.h"
#include "sheet_pdf_writer.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace TestSupport;

namespace {

// Returns the first row whose key matches, or an empty map when none does, so a missing key reads
// as an empty value instead of failing.
QVariantMap rowOf(const QVariantList &rows, const QString &key)
{
    for (const QVariant &row : rows) {
        if (row.toMap().value("key").toString() == key)
            return row.toMap();
    }
    return {};
}

// Keeps the rows' order; with editableOnly only the keys whose editable flag is true are listed.
QStringList keysOf(const QVariantList &rows, bool editableOnly = false)
{
    QStringList keys;
    for (const QVariant &row : rows) {
        if (!editableOnly || row.toMap().value("editable").toBool())
            keys << row.toMap().value("key").toString();
    }
    return keys;
}

// Every stored field of a result with its series and shots, ids included.
QString textOf(const ResultRecord &record)
{
    // The result, its series and all shots go into one array, so two records compare as a single
    // string, ids and order included.
    RecordMap all = RecordMap::array({record.scheibe.toMap()});
    for (const Serie &serie : record.serien)
        all.push_back(serie.toMap());
    for (const QList<Treffer> &shots : record.treffer) {
        for (const Treffer &shot : shots)
            all.push_back(shot.toMap());
    }
    return QString::fromStdString(all.dump());
}

} // namespace

class TestDbTabController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<DbTabController> controller;
    QStringList notices;
    // The id of the result init stores; reparse opens other results by their own ids.
    qint64 id = 0;

    AppProvider &provider() { return *app->provider; }

    // Builds a fresh controller for the given result: notices are cleared and then recorded as
    // "kind:text", the provider is set before the result is chosen, and the call returns only once
    // loading has ended.
    void open(qint64 scheibeId)
    {
        notices.clear();
        controller = std::make_unique<DbTabController>();
        connect(controller.get(), &DbTabController::notice, this,
                [this](const QString &text, const QString &kind) { notices << kind + ":" + text; });
        controller->setProvider(app->provider.get());
        for (const Scheibe &s : provider().scheiben()) {
            if (s.id == scheibeId)
                controller->setOpened(s);
        }
        QTRY_VERIFY(!controller->loading());
    }

    QVariantMap shotOf(int serie, int shot)
    {
        // Series and shot are indexes into the controller's series list, not database ids.
        return controller->serien().at(serie).toMap().value("shots").toList().at(shot).toMap();
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TempApp>();
        SyncWait::run(provider().loadData());
        // Two series: 3 shots with positions, then none.
        QList<QList<Treffer>> treffer = makeTreffer(1, 3, true);
        // The second series gets an empty shot list, for the "no shots" checks.
        treffer.append(QList<Treffer>());
        // Taking away the third shot's position gives the NULL cells and empty edit texts checked
        // later.
        treffer[0][2].posX.reset();
        treffer[0][2].posY.reset();
        id = SyncWait::run(provider().addScheibe(ResultRecord{makeScheibe(77), makeSerien(2), treffer}));
        open(id);
    }

    void cleanup()
    {
        controller.reset();
        app.reset();
    }

    void valueTexts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oneDecimal");
        QTest::addColumn<QString>("editText");
        QTest::newRow("integer") << "12" << "12" << "12.0" << "12";
        QTest::newRow("whole floating") << "385.0" << "385.0" << "385.0" << "385.0";
        QTest::newRow("negative whole") << "-3.0" << "-3.0" << "-3.0" << "-3.0";
        QTest::newRow("shortest exact") << "401.2" << "401.2" << "401.2" << "401.2";
        // Display and edit text keep the full double; only the one-decimal text rounds, to 0.3.
        QTest::newRow("no rounding") << "0.30000000000000004" << "0.30000000000000004" << "0.3" << "0.30000000000000004";
        // 10.45 as a double lies just below 10.45, yet one decimal gives 10.5: the half is rounded
        // on the decimal text, not on the binary value.
        QTest::newRow("half on the decimal text") << "10.45" << "10.45" << "10.5" << "10.45";
        QTest::newRow("large") << "1e21" << "1e+21" << "1e+21" << "1e+21";
        QTest::newRow("text") << "\"Muster, Max\"" << "Muster, Max" << "Muster, Max" << "Muster, Max";
        QTest::newRow("date") << "\"2024-03-01T14:30:00.000\"" << "2024-03-01T14:30:00.000"
                              << "2024-03-01T14:30:00.000" << "2024-03-01T14:30:00.000";
        // A stored null shows as NULL but edits as empty text; the text "NULL" in the next row
        // differs from it only in its edit text.
        QTest::newRow("null") << "null" << "NULL" << "NULL" << "";
        QTest::newRow("the text NULL") << "\"NULL\"" << "NULL" << "NULL" << "NULL";
    }

    void valueTexts()
    {
        QFETCH(QString, json);
        const RecordMap value = RecordMap::parse(json.toStdString());
        QTEST(DbValueText::of(value), "text");
        QTEST(DbValueText::oneDecimal(value), "oneDecimal");
        QTEST(DbValueText::editText(value), "editText");
    }

    // The result section follows the record's column order; the ids are never editable, the
    // rest only while "DB-Werte editierbar" is on.
    void sectionsAndEditability()
    {
        QCOMPARE(controller->scheibeTitle(), QStringLiteral("scheiben (id = %1)").arg(id));
        const QStringList columns{"id", "scheibenId", "shooterName", "discipline", "shooterClass", "date",
                                  "totalRing", "totalRing01", "innerZehner", "bestTeiler", "seriesCount",
                                  "pdfPath", "targetType", "scoringFormat"};
        QCOMPARE(keysOf(controller->scheibeRows()), columns);
        QCOMPARE(rowOf(controller->scheibeRows(), "totalRing").value("value").toString(), QStringLiteral("385.0"));
        QCOMPARE(rowOf(controller->scheibeRows(), "innerZehner").value("value").toString(), QStringLiteral("12"));
        QCOMPARE(rowOf(controller->scheibeRows(), "pdfPath").value("value").toString(), QStringLiteral("NULL"));
        QCOMPARE(rowOf(controller->scheibeRows(), "date").value("value").toString(),
                 QStringLiteral("2024-03-01T14:30:00.000"));
        // With the edit flag off no row of the result is editable, not even the non-id columns.
        QCOMPARE(keysOf(controller->scheibeRows(), true), QStringList());

        const QVariantList serien = controller->serien();
        QCOMPARE(serien.size(), 2);
        const QVariantMap first = serien.first().toMap();
        QVERIFY(first.value("title").toString().startsWith("serien (id = "));
        QCOMPARE(keysOf(first.value("rows").toList()),
                 (QStringList{"id", "scheibeId", "serieNumber", "totalRing", "totalRing01"}));
        QCOMPARE(first.value("shotTitle").toString(), QStringLiteral("treffer (3)"));
        QCOMPARE(serien.at(1).toMap().value("shots").toList().size(), 0);
        QCOMPARE(controller->shotHeaders(), (QStringList{"id", "serieId", "#", "ring", "ring01", "posX", "posY"}));
        QCOMPARE(controller->shotEditable(), (QVariantList{false, false, false, false, false, false, false}));

        const QStringList cells = shotOf(0, 0).value("cells").toStringList();
        // The first two cells are ids that vary from run to run, so only the rest is compared.
        QCOMPARE(cells.mid(2), (QStringList{"1", "9.0", "9.5", "-300.0", "120.0"}));
        QCOMPARE(shotOf(0, 2).value("cells").toStringList().mid(5), (QStringList{"NULL", "NULL"}));
        // Edit texts carry the full value while the cells show one decimal.
        QCOMPARE(shotOf(0, 1).value("editTexts").toStringList().mid(2), (QStringList{"2", "10.0", "9.6", "-263.0", "91.0"}));
        QCOMPARE(shotOf(0, 2).value("editTexts").toStringList().mid(5), (QStringList{"", ""}));

        // The controller follows the flag at once, without being opened again.
        SyncWait::run(provider().setDevModeEdit(true));
        // Every column but id turns editable.
        QCOMPARE(keysOf(controller->scheibeRows(), true), columns.mid(1));
        QCOMPARE(keysOf(controller->serien().first().toMap().value("rows").toList(), true),
                 (QStringList{"serieNumber", "totalRing", "totalRing01"}));
        QCOMPARE(controller->shotHeaders(),
                 (QStringList{"id", "serieId", "#  ✎", "ring  ✎", "ring01  ✎", "posX  ✎", "posY  ✎"}));
        QCOMPARE(controller->shotEditable(), (QVariantList{false, false, true, true, true, true, true}));
    }

    // Empty text stores NULL; a shot's position edited with its full value moves the shot.
    void editStoresAndReloads()
    {
        QSignalSpy edited(controller.get(), &DbTabController::edited);
        // Empty text stores NULL in a nullable column, and the provider's copy reads it back as
        // unset.
        SyncWait::run(controller->saveValue("scheiben", id, "bestTeiler", ""));
        QCOMPARE(edited.size(), 1);
        QCOMPARE(rowOf(controller->scheibeRows(), "bestTeiler").value("value").toString(), QStringLiteral("NULL"));
        QVERIFY(!provider().scheiben().first().bestTeiler);

        const qint64 shotId = shotOf(0, 0).value("id").toLongLong();
        SyncWait::run(controller->saveValue("treffer", shotId, "posX", "123.75"));
        // 123.75 shows with one decimal as 123.8, while its edit text keeps 123.75, so editing
        // does not change the stored value.
        QCOMPARE(shotOf(0, 0).value("cells").toStringList().at(5), QStringLiteral("123.8"));
        QCOMPARE(shotOf(0, 0).value("editTexts").toStringList().at(5), QStringLiteral("123.75"));
        QCOMPARE(edited.size(), 2);
        // A successful save raises no notice.
        QVERIFY(notices.isEmpty());
    }

    void refusedValue_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        // Each row would leave a value the record reader cannot read back, for a different reason.
        QTest::newRow("null in a not-null column") << "shooterName" << "";
        QTest::newRow("fraction in an integer column") << "innerZehner" << "1.5";
        QTest::newRow("text in a number column") << "totalRing" << "viel";
        QTest::newRow("date that is no date") << "date" << "gestern";
    }

    // The record reader could not read such a value back: nothing is written, the reason shows.
    void refusedValue()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        const RecordMap before = provider().scheiben().first().toMap();
        QSignalSpy failed(controller.get(), &DbTabController::editFailed);
        QSignalSpy edited(controller.get(), &DbTabController::edited);
        SyncWait::run(controller->saveValue("scheiben", id, column, text));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(edited.size(), 0);
        // The same message goes to editFailed and, with kind error, to the notice.
        const QString message = failed.first().first().toString();
        QVERIFY2(message.startsWith("Fehler: Exception: "), qPrintable(message));
        QCOMPARE(notices, QStringList{"error:" + message});
        QVERIFY(provider().scheiben().first().toMap() == before);
        // Reading the database afresh proves nothing reached the file, not only the in-memory
        // copy.
        auto again = app->reopen();
        SyncWait::run(again->loadData());
        QVERIFY(again->scheiben().first().toMap() == before);
    }

    void reparseLabels_data()
    {
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        // An absent path is saved as empty text, which stores NULL.
        QTest::newRow("none") << std::optional<QString>() << "Kein Anhang gespeichert" << false;
        // The extension counts whatever its case.
        QTest::newRow("upper-case PDF") << std::optional<QString>("/daten/Blatt.PDF") << "PDF neu parsen" << true;
        QTest::newRow("picture") << std::optional<QString>("/daten/scheibe.jpg") << "Anhang ist kein PDF" << false;
        // A file named "pdf" with no extension is not taken for a PDF.
        QTest::newRow("no extension") << std::optional<QString>("/daten/pdf") << "Anhang ist kein PDF" << false;
    }

    // The label follows the stored record (after an edit of pdfPath as well).
    void reparseLabels()
    {
        QFETCH(std::optional<QString>, path);
        SyncWait::run(controller->saveValue("scheiben", id, "pdfPath", path.value_or(QString())));
        QTEST(controller->reparseLabel(), "label");
        QTEST(controller->reparseEnabled(), "enabled");
    }

    void reparse()
    {
        SheetPdfWriter writer;
        // One series of three shots is written as a sheet PDF, which the import then stores as a
        // second result.
        writer.textLines(SheetPdfWriter::sheetText({{9.5, 10.1, 9.9}}, true, QStringLiteral("LG")));
        const QString path = app->dir.filePath(QStringLiteral("blatt.pdf"));
        QVERIFY(writer.save(path));
        const qint64 imported = SyncWait::run(MeytonImportService::importFile(path, provider())).id;
        open(imported);
        QVERIFY(controller->reparseEnabled());
        QSignalSpy closed(controller.get(), &DbTabController::closeRequested);
        SyncWait::run(controller->reparseScheibe());
        // A successful reparse closes the tab once and leaves two results, so the reparsed sheet
        // replaces its result instead of adding one.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(notices, QStringList{"success:Neu geparst und gespeichert"});
        QCOMPARE(provider().scheiben().size(), 2);

        // The file is gone: the result stays, the tab stays open with the reason.
        for (const Scheibe &s : provider().scheiben()) {
            // The result is found again by its path, since the reparse may have given it a new id.
            if (s.pdfPath == std::optional<QString>(path))
                open(*s.id);
        }
        QVERIFY(controller->reparseEnabled());

        // A pdfPath edited in this tab is the one parsed again.
        const QString moved = app->dir.filePath(QStringLiteral("verschoben.pdf"));
        QVERIFY(QFile::rename(path, moved));
        // The path is changed through the provider; the reparse then reads the moved file, so it
        // takes the stored path as it is now.
        SyncWait::run(provider().updateDbField(QStringLiteral("scheiben"), controller->scheibeId(), QStringLiteral("pdfPath"), moved));
        SyncWait::run(controller->reparseScheibe());
        QCOMPARE(notices, QStringList{"success:Neu geparst und gespeichert"});
        for (const Scheibe &s : provider().scheiben()) {
            if (s.pdfPath == std::optional<QString>(moved))
                open(*s.id);
        }
        QVERIFY(QFile::rename(moved, path));
        // File and path are put back so the failures below reparse the same result.
        SyncWait::run(provider().updateDbField(QStringLiteral("scheiben"), controller->scheibeId(), QStringLiteral("pdfPath"), path));
        // A file that is gone or no longer reads as a sheet: the old result stays as it was, with
        // its id, its series and shots, and the tab stays open with the reason.
        const qint64 keptId = controller->scheibeId();
        const std::optional<ResultRecord> before = SyncWait::run(provider().getResult(keptId));
        QVERIFY(before && !before->serien.isEmpty());
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // Only a PDF header: the file opens but does not read as a sheet.
        garbage.write("%PDF-1.4\nnothing else\n");
        garbage.close();
        // First an unreadable file, then no file at all; both must leave the result untouched.
        for (const bool gone : {false, true}) {
            if (gone)
                QVERIFY(QFile::remove(path));
            notices.clear();
            SyncWait::run(controller->reparseScheibe());
            // A failed reparse does not close the tab: the count stays at the one from the success
            // above.
            QCOMPARE(closed.size(), 1);
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices.first().startsWith("error:Fehler: "), qPrintable(notices.first()));
            QVERIFY(!controller->busy());
            QCOMPARE(provider().scheiben().size(), 2);
            const std::optional<ResultRecord> after = SyncWait::run(provider().getResult(keptId));
            QVERIFY(after);
            // The full dump, ids included, proves the old result was neither replaced nor partly
            // rewritten.
            QCOMPARE(textOf(*after), textOf(*before));
        }
    }
};

QTEST_MAIN(TestDbTabController)
#include "tst_db_tab_controller.moc"
