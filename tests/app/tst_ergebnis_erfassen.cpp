// The manual entry without a window: the scoring option rule, the result text rule, the
// validation run, the date and time picks, the attachment and the record that is stored.

#include "ergebnis_erfassen_controller.h"
#include "scoring_option.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

namespace {

// What the screen binds: the settings' option lists, kept up to date, and the state as the store.
void bindToState(ErgebnisErfassenController &controller, AppProvider *state)
{
    // The lambda captures the controller by reference; connecting it with the controller as
    // context object ends the connection when the controller is destroyed.
    const auto options = [&controller, state] {
        controller.setShooterOptions(state->shooterOptions());
        controller.setDisciplineOptions(state->disciplineOptions());
        controller.setScoringOptions(state->scoringOptions());
    };
    // The lists are set once right away, so the defaults are there before any settings change;
    // later changes run the same lambda.
    options();
    QObject::connect(state, &AppProvider::settingsChanged, &controller, options);
    // The store is what save() writes to; the save test reads the stored record back from it.
    controller.setStore(state);
}

} // namespace

class TestErgebnisErfassen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows trace the rule: lg is looked for before lp, case ignored, and failing both gives
    // unknown; only the text 0.1 with a dot gives zehntel. So LP/LG gives lg and ring, LG 0,1
    // gives ring, and KK 0.1 gives unknown and zehntel.
    void scoringOption_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("targetType");
        QTest::addColumn<QString>("scoringFormat");
        QTest::newRow("LG 0.1") << "LG 0.1" << "lg" << "zehntel";
        QTest::newRow("LP") << "LP" << "lp" << "ring";
        QTest::newRow("LP 0.1") << "LP 0.1" << "lp" << "zehntel";
        QTest::newRow("case ignored") << "lg 0.1" << "lg" << "zehntel";
        QTest::newRow("neither") << "KK 0.1" << "unknown" << "zehntel";
        QTest::newRow("decimal comma") << "LG 0,1" << "lg" << "ring";
        QTest::newRow("lg before lp") << "LP/LG" << "lg" << "ring";
    }

    void scoringOption()
    {
        QFETCH(QString, option);
        QFETCH(QString, targetType);
        QFETCH(QString, scoringFormat);
        // The braced value is wrapped in parentheses because its comma would otherwise split the
        // macro's arguments.
        QCOMPARE(parseScoringOption(option), (ScoringOption{targetType, scoringFormat}));
    }

    void resultText_data()
    {
        QTest::addColumn<QString>("text");
        // -1 can mark a rejected text because a negative input is itself rejected, as the negative
        // row shows.
        QTest::addColumn<double>("value"); // -1: invalid
        QTest::newRow("decimal comma") << "295,3" << 295.3;
        QTest::newRow("whole") << "295" << 295.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("no upper bound") << "1000" << 1000.0;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("text") << "abc" << -1.0;
        QTest::newRow("two commas") << "29,5,3" << -1.0;
        // Values that do not fit a double, infinity, NaN and blank text are all rejected; only
        // finite values of zero or more pass, with a comma as the decimal mark.
        QTest::newRow("overflow") << "1e999" << -1.0;
        QTest::newRow("inf") << "inf" << -1.0;
        QTest::newRow("nan") << "nan" << -1.0;
        QTest::newRow("blank") << "  " << -1.0;
    }

    void resultText()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> parsed = ErgebnisErfassenController::parseResult(text);
        if (value < 0)
            QVERIFY2(!parsed, qPrintable(text));
        else
            QCOMPARE(parsed, std::optional<double>(value));
    }

    void defaultsValidationAndRecord()
    {
        TempApp app;
        SyncWait::run(app.provider->loadData());
        // The moment is taken before the controller exists, so the controller's default date lies
        // within the 2000 ms allowed further down.
        const QDateTime created = QDateTime::currentDateTime();
        ErgebnisErfassenController controller;
        bindToState(controller, app.provider.get());
        // The first entry of each list is the default.
        QCOMPARE(controller.shooter(), QStringLiteral("Schütze 1"));
        QCOMPARE(controller.discipline(), QStringLiteral("LG"));
        QCOMPARE(controller.scoring(), QStringLiteral("LG"));
        QCOMPARE(controller.resultTitle(), QStringLiteral("Ergebnis (Ring)"));
        QCOMPARE(controller.resultHint(), QStringLiteral("z.B. 295"));
        // Index 1 of the scoring options is LG 0.1, and the result title and hint switch to tenths
        // with it.
        controller.chooseScoring(1);
        QCOMPARE(controller.scoring(), QStringLiteral("LG 0.1"));
        QCOMPARE(controller.resultTitle(), QStringLiteral("Ergebnis (Ring 0.1)"));
        QCOMPARE(controller.resultHint(), QStringLiteral("z.B. 295.3"));

        // An empty result fails as required, while the shooter already has its default and shows
        // no error.
        QVERIFY(!controller.validate());
        QCOMPARE(controller.resultError(), QStringLiteral("Pflichtfeld"));
        QVERIFY(controller.shooterError().isEmpty());
        // A text that is present but does not parse gets a different message than a missing one.
        controller.setResultText(QStringLiteral("1e999"));
        QVERIFY(!controller.validate());
        QCOMPARE(controller.resultError(), QStringLiteral("Ungültiger Wert"));
        // The message stays while typing, until the next run.
        controller.setResultText(QStringLiteral("295,3"));
        QCOMPARE(controller.resultError(), QStringLiteral("Ungültiger Wert"));
        QVERIFY(controller.validate());
        QVERIFY(controller.resultError().isEmpty());

        const QDateTime now = QDateTime::currentDateTime();
        // scheibenId is the given moment in milliseconds, while the date comes from the
        // controller's picks; totalRing keeps only the whole rings: 295.3 gives 295, and in the
        // save test 371.5 gives 371, not 372.
        const Scheibe s = controller.buildScheibe(now);
        QCOMPARE(s.scheibenId, now.toMSecsSinceEpoch());
        QCOMPARE(s.shooterName, QStringLiteral("Schütze 1"));
        QCOMPARE(s.discipline, QStringLiteral("LG"));
        QCOMPARE(s.shooterClass, QString());
        QCOMPARE(s.totalRing01, 295.3);
        QCOMPARE(s.totalRing, 295.0);
        QCOMPARE(s.innerZehner, 0);
        // A manual entry has no best teiler, no series and, here, no attachment.
        QCOMPARE(s.bestTeiler, std::nullopt);
        QCOMPARE(s.seriesCount, 0);
        QCOMPARE(s.pdfPath, std::nullopt);
        // Both values come from the LG 0.1 option chosen above.
        QCOMPARE(s.targetType, QStringLiteral("lg"));
        QCOMPARE(s.scoringFormat, QStringLiteral("zehntel"));
        // Neither picker used: the creation moment, seconds included.
        QVERIFY(qAbs(s.date.toQDateTime().msecsTo(created)) < 2000);

        // A whole-number text gives the same value in both totals.
        controller.setResultText(QStringLiteral("295"));
        QCOMPARE(controller.buildScheibe(now).totalRing01, 295.0);
        QCOMPARE(controller.buildScheibe(now).totalRing, 295.0);
    }

    void emptyOptionListIsARequiredField()
    {
        TempApp app;
        SyncWait::run(app.provider->loadData());
        // Only the shooter list is replaced by an empty one; the other settings stay as loaded.
        SyncWait::run(app.provider->updateSettings(app.provider->settings().copyWith({.shooterOptions = QStringList()})));
        ErgebnisErfassenController controller;
        bindToState(controller, app.provider.get());
        // With no options the index is -1 and the shooter is empty, which validate reports as a
        // required field.
        QCOMPARE(controller.shooterIndex(), -1);
        QCOMPARE(controller.shooter(), QString());
        controller.setResultText(QStringLiteral("100"));
        QVERIFY(!controller.validate());
        QCOMPARE(controller.shooterError(), QStringLiteral("Pflichtfeld"));
        QVERIFY(controller.disciplineError().isEmpty());
        // Once a shooter exists, a later notification fills the defaults in.
        SyncWait::run(app.provider->updateSettings(
            app.provider->settings().copyWith({.shooterOptions = QStringList{"Anna", "Max"}})));
        // The settingsChanged connection made in bindToState fills in the first new name as the
        // default.
        QCOMPARE(controller.shooter(), QStringLiteral("Anna"));
        // A name chosen by the user survives a list that no longer contains it, while the index
        // falls back to 0.
        controller.chooseShooter(1);
        SyncWait::run(app.provider->updateSettings(
            app.provider->settings().copyWith({.shooterOptions = QStringList{"Anna"}})));
        // Chosen before: kept, while the drop-down shows the first entry.
        QCOMPARE(controller.shooter(), QStringLiteral("Max"));
        QCOMPARE(controller.shooterIndex(), 0);
    }

    void datePickKeepsTheTimeAndTimePickKeepsTheDate()
    {
        ErgebnisErfassenController controller;
        const QTime before = controller.dateTime().time();
        controller.pickDate(2024, 2, 29);
        QCOMPARE(controller.dateTime().date(), QDate(2024, 2, 29));
        // After a date pick, only the hour and minute of the earlier time remain; the seconds are
        // dropped.
        QCOMPARE(controller.dateTime().time(), QTime(before.hour(), before.minute()));
        QCOMPARE(controller.dateText(), QStringLiteral("29.02.2024"));
        controller.pickTime(7, 5);
        QCOMPARE(controller.dateTime(), QDateTime(QDate(2024, 2, 29), QTime(7, 5)));
        QCOMPARE(controller.timeText(), QStringLiteral("07:05"));
        // Outside the picker's bounds nothing changes.
        controller.pickDate(1999, 12, 31);
        controller.pickDate(2024, 2, 30);
        const QDate afterTomorrow = QDate::currentDate().addDays(2);
        controller.pickDate(afterTomorrow.year(), afterTomorrow.month(), afterTomorrow.day());
        QCOMPARE(controller.dateTime(), QDateTime(QDate(2024, 2, 29), QTime(7, 5)));
        QCOMPARE(controller.minimumDay(), QStringLiteral("2000-01-01"));
        QCOMPARE(controller.maximumDay(), QDateTime::currentDateTime().addSecs(86400).date().toString(Qt::ISODate));
    }

    // The name is the last part of the path, even across backslashes and a dotted folder; image
    // detection ignores case, and a name without an extension is not an image.
    void attachmentPreviewAndRemoval_data()
    {
        QTest::addColumn<QUrl>("file");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("name");
        QTest::newRow("pdf") << QUrl::fromLocalFile("/home/u/Scheibe 3.pdf") << false << "Scheibe 3.pdf";
        QTest::newRow("capital JPG") << QUrl::fromLocalFile("/home/u/FOTO.JPG") << true << "FOTO.JPG";
        QTest::newRow("webp") << QUrl::fromLocalFile("/tmp/a.b/c.webp") << true << "c.webp";
        QTest::newRow("windows path") << QUrl::fromLocalFile("C:\\Users\\u\\Scheibe.pdf") << false << "Scheibe.pdf";
        QTest::newRow("no extension") << QUrl::fromLocalFile("/tmp/png") << false << "png";
    }

    void attachmentPreviewAndRemoval()
    {
        QFETCH(QUrl, file);
        QFETCH(bool, image);
        QFETCH(QString, name);
        TempApp app;
        SyncWait::run(app.provider->loadData());
        ErgebnisErfassenController controller;
        bindToState(controller, app.provider.get());
        controller.setAttachment(file);
        QVERIFY(controller.hasAttachment());
        QCOMPARE(controller.attachmentIsImage(), image);
        QCOMPARE(controller.attachmentName(), name);
        // A result is set so that buildScheibe has a value; the attachment appears there as its
        // local file path.
        controller.setResultText("10");
        QCOMPARE(controller.buildScheibe(QDateTime::currentDateTime()).pdfPath, std::optional(file.toLocalFile()));
        controller.removeAttachment(); // "×"
        QVERIFY(!controller.hasAttachment());
        QCOMPARE(controller.buildScheibe(QDateTime::currentDateTime()).pdfPath, std::nullopt);
    }

    void saveStoresAndAsksToClose()
    {
        TempApp app;
        SyncWait::run(app.provider->loadData());
        ErgebnisErfassenController controller;
        bindToState(controller, app.provider.get());
        QSignalSpy closing(&controller, &ErgebnisErfassenController::closeRequested);
        // An invalid save stores nothing and does not ask to close.
        controller.save(); // invalid: nothing stored
        QCOMPARE(closing.size(), 0);
        QVERIFY(app.provider->scheiben().isEmpty());

        // Discipline 1 and scoring option 3 must end as LP, lp and zehntel in the stored record.
        controller.chooseDiscipline(1);
        controller.chooseScoring(3);
        controller.setResultText(QStringLiteral("371,5"));
        // Only the time is picked, so the date stays the default.
        controller.pickTime(18, 30);
        controller.save();
        // The store finishes asynchronously, and closeRequested comes only after the record is
        // stored, so this waits for it.
        QTRY_COMPARE(closing.size(), 1);
        QCOMPARE(app.provider->scheiben().size(), 1);
        const Scheibe stored = app.provider->scheiben().first();
        QCOMPARE(stored.discipline, QStringLiteral("LP"));
        QCOMPARE(stored.targetType, QStringLiteral("lp"));
        QCOMPARE(stored.scoringFormat, QStringLiteral("zehntel"));
        QCOMPARE(stored.totalRing01, 371.5);
        QCOMPARE(stored.totalRing, 371.0);
        QCOMPARE(stored.date.toQDateTime().time(), QTime(18, 30));
        // The saving flag stays set after the close request.
        QVERIFY(controller.saving()); // the page goes away; the flag is not reset
    }
};

QTEST_MAIN(TestErgebnisErfassen)
#include "tst_ergebnis_erfassen.moc"
