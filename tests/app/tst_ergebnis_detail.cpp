#include "ergebnis_anhang_controller.h"
#include "ergebnis_detail_controller.h"
#include "services/meyton_import_service.h"
#include "temp_app.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>
#include "sync_wait.h"

using namespace TestSupport;

namespace {

QList<qint64> numbersOf(const QList<Treffer> &shots, const QHash<qint64, qint64> &numbers)
{
    QList<qint64> list;
    for (const Treffer &t : shots)
        list << numbers.value(*t.id, -1);
    return list;
}

QList<qint64> range(qint64 from, qint64 to)
{
    QList<qint64> list;
    for (qint64 i = from; i <= to; ++i)
        list << i;
    return list;
}

QStringList chipTexts(const ErgebnisDetailController &c)
{
    QStringList list;
    for (const QVariant &chip : c.chips()) {
        const QVariantMap m = chip.toMap();
        list << m.value("label").toString() + (m.value("selected").toBool() ? "*" : "");
    }
    return list;
}

// The texts of a group info map: the title, the offset, then "label value" per row, or the note.
QStringList groupTexts(const QVariantMap &info)
{
    QStringList list{info.value("title").toString()};
    if (!info.value("available").toBool())
        return list << info.value("note").toString();
    list << info.value("offset").toString();
    for (const QVariant &row : info.value("rows").toList())
        list << row.toMap().value("label").toString() + " " + row.toMap().value("value").toString();
    return list;
}

QString rowValue(const QVariantList &rows, const QString &label)
{
    for (const QVariant &row : rows) {
        if (row.toMap().value("label").toString() == label)
            return row.toMap().value("value").toString();
    }
    return QStringLiteral("<none>");
}

} // namespace

class TestErgebnisDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    qint64 storedId = 0;

    // Three series of 10 shots and a fourth without shots; withPositions as given.
    qint64 store(bool withPositions, const std::optional<QString> &attachment = std::nullopt)
    {
        Scheibe s = makeScheibe(4711);
        s.pdfPath = attachment;
        QList<QList<Treffer>> shots = makeTreffer(3, 10, withPositions);
        shots << QList<Treffer>{};
        return SyncWait::run(app->provider->addScheibe(ResultRecord{s, makeSerien(4), shots}));
    }

    std::unique_ptr<ErgebnisDetailController> open(qint64 id)
    {
        auto controller = std::make_unique<ErgebnisDetailController>();
        controller->setProvider(app->provider.get());
        for (const Scheibe &s : app->provider->scheiben()) {
            if (s.id == id)
                controller->setOpened(s);
        }
        [&] { QTRY_VERIFY(!controller->loading()); }();
        return controller;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TempApp>();
        SyncWait::run(app->provider->loadData());
    }

    void shotsAreNumberedOverTheWholeResult()
    {
        storedId = store(true);
        auto c = open(storedId);
        const ErgebnisDetailData &data = c->data();
        QCOMPARE(data.serien->size(), 4);
        QVERIFY(c->hasSerien());
        QVERIFY(c->hasPositions());
        QCOMPARE(c->allTreffer().size(), 30);

        const QList<Treffer> second = data.trefferBySerie.value(*(*data.serien)[1].id);
        QCOMPARE(numbersOf(second, c->shotNumbers()), range(11, 20));
        QCOMPARE(numbersOf(c->allTreffer(), c->shotNumbers()), range(1, 30));

        // The table of the second series goes on from 11; the empty fourth series has no rows.
        QList<qint64> tableNumbers;
        for (const auto &row : c->serien()->shotRows(1))
            tableNumbers << row.number;
        QCOMPARE(tableNumbers, range(11, 20));
        QVERIFY(c->serien()->shotRows(3).isEmpty());
        QCOMPARE(c->serien()->rowCount(), 4);

        // Only S2 chosen: its shots alone, still numbered 11 to 20.
        c->chooseChip(2);
        QCOMPARE(chipTexts(*c), QStringList({"Alle", "S1", "S2*", "S3", "S4"}));
        QCOMPARE(c->filteredTreffer().size(), 10);
        QCOMPARE(numbersOf(c->filteredTreffer(), c->shotNumbers()), range(11, 20));
    }

    // The group of the air-pistol sample sheet, worked out from the positions its expected parse
    // lists (MPI, widest pair, mean distance, the smallest covering circle by trying every pair and
    // triple, CEP from the Rayleigh sigma): for the whole result on the overview, for the chosen
    // series on the series tab.
    void groupOfASampleSheet()
    {
        const QString sheet = QDir(samplesDir()).filePath(QStringLiteral("lp_matrix_zehntel.pdf"));
        const auto imported = SyncWait::run(MeytonImportService::importFile(sheet, *app->provider));
        auto c = open(imported.id);
        QVERIFY(c->hasPositions());

        const QStringList whole{"Gruppe", "MPI 1,7 mm rechts, 1,5 mm tief", "Streukreis 39,8 mm",
                                "Mittlerer Radius 7,5 mm", "Hüllkreisradius 19,9 mm", "CEP 50 % 7,9 mm",
                                "Treffer 40"};
        QCOMPARE(groupTexts(c->resultGroupInfo()), whole);
        QCOMPARE(c->resultGroup().shots(), 40);
        QCOMPARE(qRound(c->resultGroup().figures.coveringRadius), 1991);
        QCOMPARE(groupTexts(c->selectionGroupInfo()).mid(1), whole.mid(1));
        QCOMPARE(c->selectionGroupInfo().value("title").toString(), "Gruppe: alle Serien");

        // S1 and S3 chosen: their 20 shots; the overview keeps the whole result.
        QSignalSpy selection(c.get(), &ErgebnisDetailController::selectionChanged);
        c->chooseChip(1);
        c->chooseChip(3);
        QCOMPARE(selection.size(), 2);
        QCOMPARE(groupTexts(c->selectionGroupInfo()),
                 QStringList({"Gruppe: S1, S3", "MPI 0,8 mm rechts, 0,3 mm tief", "Streukreis 39,8 mm",
                              "Mittlerer Radius 7,5 mm", "Hüllkreisradius 19,9 mm", "CEP 50 % 8,2 mm", "Treffer 20"}));
        QCOMPARE(c->selectionGroup().shots(), 20);
        QCOMPARE(groupTexts(c->resultGroupInfo()), whole);
        c->chooseChip(0);
        QCOMPARE(c->selectionGroup(), c->resultGroup());
    }

    // No group without positions, and the texts say why; shots without a position are left out of
    // a group and the count says so.
    void groupNeedsPositions()
    {
        auto none = open(store(false));
        QVERIFY(!none->resultGroupInfo().value("available").toBool());
        QCOMPARE(groupTexts(none->resultGroupInfo()),
                 QStringList({"Gruppe", "Keine Trefferlagen gespeichert – Gruppenanalyse nicht möglich"}));
        QCOMPARE(none->resultGroup().shots(), 0);

        // Series 1 with positions, series 2 without: the group is series 1's, "10 von 20".
        QList<QList<Treffer>> shots = makeTreffer(1, 10, true) + makeTreffer(1, 10, false);
        const qint64 id = SyncWait::run(app->provider->addScheibe(ResultRecord{makeScheibe(815), makeSerien(2), shots}));
        auto partly = open(id);
        QCOMPARE(rowValue(partly->resultGroupInfo().value("rows").toList(), "Treffer"), "10 von 20");
        partly->chooseChip(2);
        QCOMPARE(groupTexts(partly->selectionGroupInfo()),
                 QStringList({"Gruppe: S2", "Keine Trefferlagen in den gewählten Serien – Gruppenanalyse nicht möglich"}));
        QCOMPARE(partly->selectionGroup().shots(), 0);
    }

    void seriesFilterChips()
    {
        storedId = store(true);
        auto c = open(storedId);
        QCOMPARE(chipTexts(*c), QStringList({"Alle*", "S1", "S2", "S3", "S4"}));
        QSignalSpy spy(c.get(), &ErgebnisDetailController::selectionChanged);

        c->chooseChip(1);
        c->chooseChip(2);
        QCOMPARE(chipTexts(*c), QStringList({"Alle", "S1*", "S2*", "S3", "S4"}));
        QCOMPARE(numbersOf(c->filteredTreffer(), c->shotNumbers()), range(1, 20));
        c->chooseChip(1); // chosen again: removed
        QCOMPARE(numbersOf(c->filteredTreffer(), c->shotNumbers()), range(11, 20));
        c->chooseChip(0);
        QCOMPARE(chipTexts(*c), QStringList({"Alle*", "S1", "S2", "S3", "S4"}));
        QCOMPARE(c->filteredTreffer().size(), 30);
        // Only the empty series: no shot at all, not all of them.
        c->chooseChip(4);
        QVERIFY(c->filteredTreffer().isEmpty());
        c->chooseChip(99); // no such chip
        QCOMPARE(spy.count(), 5);
    }

    void withoutPositionsThereIsNoDiagram()
    {
        auto c = open(store(false));
        QCOMPARE(c->allTreffer().size(), 30);
        QVERIFY(!c->hasPositions());
    }

    void shotTableColumnsFollowTheScoringFormat()
    {
        auto c = open(store(true));
        // makeScheibe scores in tenths: the tenth value comes first.
        QCOMPARE(c->firstColumnHeader(), "Ring (0.1)");
        QCOMPARE(c->secondColumnHeader(), "Ring");
        const auto row = c->serien()->shotRows(0).first();
        QCOMPARE(row.first, "9.5");
        QCOMPARE(row.second, "9");
        QCOMPARE(c->serien()->data(c->serien()->index(0), SerienListModel::TitleRole).toString(), "Serie 1");
        QCOMPARE(c->serien()->data(c->serien()->index(0), SerienListModel::SubtitleRole).toString(), "100.1 (96)");

        // Whole-ring scoring puts the whole value first.
        Serie serie;
        serie.id = 1;
        serie.serieNumber = 2;
        serie.totalRing = 96;
        serie.totalRing01 = 100.25;
        Treffer t;
        t.id = 5;
        t.shotNumber = 1;
        t.ring = 10;
        t.ring01 = 10.4;
        ErgebnisDetailData data;
        data.serien = QList<Serie>{serie};
        data.trefferBySerie.insert(1, {t});
        SerienListModel ring;
        ring.setSerien(data, QStringLiteral("ring"));
        QCOMPARE(ring.data(ring.index(0), SerienListModel::SubtitleRole).toString(), "96 (100.3)");
        QCOMPARE(ring.shotRows(0).first().first, "10");
        QCOMPARE(ring.shotRows(0).first().second, "10.4");
    }

    void overviewTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("wertungsart");
        QTest::newRow("lp zehntel") << "lp" << "zehntel" << "LP (Luftpistole) 0.1";
        QTest::newRow("lg ring") << "lg" << "ring" << "LG (Luftgewehr)";
        QTest::newRow("unknown zehntel") << "unknown" << "zehntel" << "Unbekannt 0.1";
        QTest::newRow("upper case is unknown") << "LP" << "ring" << "Unbekannt";
    }

    void overviewTexts()
    {
        QFETCH(QString, type);
        QFETCH(QString, format);
        QFETCH(QString, wertungsart);
        Scheibe s = makeScheibe(255, QStringLiteral("2024-03-05T18:07:00.000"));
        s.targetType = type;
        s.scoringFormat = format;
        QCOMPARE(ErgebnisDetailTexts::wertungsart(s), wertungsart);
        QCOMPARE(ErgebnisDetailTexts::title(s), "LG  ·  05.03.2024");

        const auto rows = ErgebnisDetailTexts::personRows(s);
        QStringList labels;
        for (const auto &r : rows)
            labels << r.label;
        QCOMPARE(labels, QStringList({"Schütze", "Disziplin", "Wertungsart", "Datum", "Scheiben-ID"}));
        QCOMPARE(rows[3].value, "05.03.2024 18:07");
        QCOMPARE(rows[4].value, "0xFF");
    }

    void overviewOptionalRows()
    {
        Scheibe s = makeScheibe(1);
        s.shooterClass = QStringLiteral("Herren I");
        QCOMPARE(ErgebnisDetailTexts::personRows(s)[2].label, "Schützenklasse");
        QCOMPARE(ErgebnisDetailTexts::personRows(s)[2].value, "Herren I");

        s.bestTeiler = 23.45;
        auto figures = ErgebnisDetailTexts::figureRows(s);
        QCOMPARE(figures.size(), 3);
        QCOMPARE(figures[0].value, "12");
        QCOMPARE(figures[1].label, "Bester Teiler");
        QCOMPARE(figures[1].value, "23.5");
        QCOMPARE(figures[2].value, "4");
        s.bestTeiler.reset();
        QCOMPARE(ErgebnisDetailTexts::figureRows(s).size(), 2);

        QCOMPARE(ErgebnisDetailTexts::scheibenIdText(0), "0x0");
        QCOMPARE(ErgebnisDetailTexts::scheibenIdText(0x1A2B3C4D5E), "0x1A2B3C4D5E");
    }

    void currentRecordFollowsTheStoredOne()
    {
        storedId = store(true);
        auto c = open(storedId);
        QCOMPARE(rowValue(c->personRows(), "Schütze"), "Muster, Max");
        QCOMPARE(c->resultText(), "401.2 (385)");

        SyncWait::run(app->provider->updateDbField("scheiben", storedId, "shooterName", "Neu, Nina"));
        QCOMPARE(rowValue(c->personRows(), "Schütze"), "Neu, Nina");
        SyncWait::run(app->provider->updateDbField("scheiben", storedId, "bestTeiler", ""));
        QCOMPARE(rowValue(c->figureRows(), "Bester Teiler"), "<none>");

        // Once deleted, the screen keeps showing the record it was opened with.
        SyncWait::run(app->provider->deleteScheibe(storedId));
        QCOMPARE(rowValue(c->personRows(), "Schütze"), "Muster, Max");
    }

    // The series are read on the worker. A read answered after another result was opened is
    // dropped: the page never shows the series of the result it has left, and settles only with
    // the answer for the one now opened.
    void readForAnEarlierSelectionIsDropped()
    {
        const qint64 first = store(true); // four series
        Scheibe second = makeScheibe(4712, QStringLiteral("2024-03-02T10:00:00.000"));
        second.seriesCount = 2;
        const qint64 secondId = SyncWait::run(app->provider->addScheibe(ResultRecord{second, makeSerien(2), makeTreffer(2, 10)}));
        const auto entry = [&](qint64 id) {
            for (const Scheibe &s : app->provider->scheiben()) {
                if (s.id == id)
                    return s;
            }
            return Scheibe();
        };
        ErgebnisDetailController controller;
        controller.setProvider(app->provider.get());
        QList<qsizetype> shown;
        connect(&controller, &ErgebnisDetailController::loadedChanged, this, [&] {
            if (controller.settled())
                shown << (controller.hasSerien() ? controller.data().serien->size() : 0);
        });
        controller.setOpened(entry(first));
        controller.reload(); // the first result's read is under way
        controller.setOpened(entry(secondId));
        QVERIFY(!controller.settled());
        QTRY_VERIFY(controller.settled());
        QCOMPARE(shown, QList<qsizetype>{2});
        QCOMPARE(controller.data().serien->size(), 2);
        // And reading again while a read is under way keeps only the last answer.
        shown.clear();
        controller.reload();
        controller.reload();
        // The worker answers in order: once a later read is back, both answers have arrived.
        SyncWait::run(app->provider->getResult(first));
        QCOMPARE(shown, QList<qsizetype>{2});
    }

    void deletingClosesTheScreen()
    {
        storedId = store(true);
        auto c = open(storedId);
        QSignalSpy closed(c.get(), &ErgebnisDetailController::closeRequested);
        SyncWait::run(c->deleteResult());
        QCOMPARE(closed.count(), 1);
        QVERIFY(app->provider->scheiben().isEmpty());
        QVERIFY(app->db->getSerienForScheibe(storedId).isEmpty());
    }

    void developerModeAddsTheDbTab()
    {
        auto c = open(store(true));
        QCOMPARE(c->tabs(), QStringList({"Übersicht", "Serien", "Anhang"}));
        QSignalSpy spy(c.get(), &ErgebnisDetailController::tabsChanged);
        SyncWait::run(app->provider->setDevMode(true));
        QCOMPARE(c->tabs(), QStringList({"Übersicht", "Serien", "Anhang", "DB"}));
        QCOMPARE(spy.count(), 1);
        SyncWait::run(app->provider->loadData()); // other notifications leave the tabs alone
        QCOMPARE(spy.count(), 1);
    }

    // The diagram colours come as one style value and follow the settings.
    void targetStyleFollowsSettings()
    {
        auto c = open(store(true));
        QCOMPARE(c->targetStyle(), TargetStyle::of(AppSettings()));
        QSignalSpy spy(c.get(), &ErgebnisDetailController::targetStyleChanged);
        SyncWait::run(app->provider->updateSettings(app->provider->settings().copyWith({.shotColor10 = 0xFF123456})));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(c->targetStyle().shotColor10, QColor(0x12, 0x34, 0x56));
        QCOMPARE(c->targetStyle().targetFill, QColor::fromRgba(0xFF00A078));
    }

    void attachmentKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::newRow("none") << QString() << "none";
        QTest::newRow("PNG upper case") << "/a/scheibe.PNG" << "image";
        QTest::newRow("jpeg") << "/a/b.c/scheibe.jpeg" << "image";
        QTest::newRow("webp") << "C:\\Bilder\\x.webp" << "image";
        QTest::newRow("bmp") << "x.bmp" << "image";
        QTest::newRow("gif") << "x.gif" << "image";
        QTest::newRow("pdf") << "/a/sheet.pdf" << "pdf";
        QTest::newRow("no extension") << "/a/sheet" << "pdf";
        QTest::newRow("dot in folder only") << "/a.png/sheet" << "pdf";
    }

    void attachmentKinds()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        const std::optional<QString> p = path.isNull() ? std::nullopt : std::optional<QString>(path);
        QCOMPARE(ErgebnisAnhangController::kindOf(p), kind);
    }

    void savingTheAttachment()
    {
        const QString source = app->dir.filePath("sheet.pdf");
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 test");
        }
        store(true, source);
        ErgebnisAnhangController anhang;
        anhang.setScheibe(QVariant::fromValue(app->provider->scheiben().first()));
        auto *c = &anhang;
        QCOMPARE(c->name(), "sheet.pdf");
        QCOMPARE(c->kind(), "pdf");
        QVERIFY(c->readable());
        QSignalSpy notices(c, &ErgebnisAnhangController::notice);

        const QString target = app->dir.filePath("copy.pdf");
        {
            QFile f(target); // an older file there is replaced
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old old old old old old");
        }
        c->saveTo(QUrl::fromLocalFile(target));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices[0][1].toString(), "success");
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 test"));

        c->saveTo(QUrl::fromLocalFile(app->dir.filePath("missing/folder/copy.pdf")));
        QTRY_COMPARE(notices.count(), 2);
        QCOMPARE(notices[1][1].toString(), "error");
        QVERIFY(notices[1][0].toString().startsWith("Fehler: Exception: "));

        // The attachment itself has gone: nothing is written, the old copy stays.
        QVERIFY(QFile::remove(source));
        c->saveTo(QUrl::fromLocalFile(target));
        QTRY_COMPARE(notices.count(), 3);
        QCOMPARE(notices[2][1].toString(), "error");
        QVERIFY(copy.seek(0));
        QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 test"));
    }

    // A stored path that names no PDF or picture (a foreign backup's key file, a device that
    // never ends, a FIFO without writer) is neither shown nor copied: an error notice, the target
    // untouched.
    void savingRefusesWhatIsNoAttachment_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("text file") << "secret.pdf";
        QTest::newRow("endless device") << "/dev/zero";
        QTest::newRow("fifo") << "fifo.pdf";
    }

    void savingRefusesWhatIsNoAttachment()
    {
        QFETCH(QString, source);
        if (!source.startsWith('/'))
            source = app->dir.filePath(source);
        if (source.endsWith("secret.pdf")) {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ssh-ed25519 AAAA private");
        } else if (source.endsWith("fifo.pdf")) {
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        }
        ErgebnisAnhangController anhang;
        Scheibe s = makeScheibe(1);
        s.pdfPath = source;
        anhang.setOpened(s);
        QVERIFY(!anhang.readable()); // nothing is shown either (and the check does not wait on the FIFO)
        QSignalSpy notices(&anhang, &ErgebnisAnhangController::notice);
        const QString target = app->dir.filePath("copy.pdf");
        anhang.saveTo(QUrl::fromLocalFile(target));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices[0][1].toString(), "error");
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_MAIN(TestErgebnisDetail)
#include "tst_ergebnis_detail.moc"
