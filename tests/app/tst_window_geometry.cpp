/*
 * Tests of WindowGeometryStore. They check the round trip of a window rectangle and maximised flag
 * through an INI preference file shared with other settings, the rejection of damaged stored
 * values, the fitting of a stored rectangle onto the present screens, and the tracking of a live
 * QWindow. Every settingsIn call opens a new QSettings on the same file, and a store takes
 * ownership of it through unique_ptr. What one store saved is therefore read back by a separate
 * object.
 */
#include "window_geometry_store.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

std::unique_ptr<QSettings> settingsIn(const QTemporaryDir &dir)
{
    return std::make_unique<QSettings>(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
}

} // namespace

class TestWindowGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripThroughThePreferenceFile()
    {
        QTemporaryDir dir;
        // The settings of the application share the file; they stay untouched.
        settingsIn(dir)->setValue(QStringLiteral("fontSize"), 16);
        WindowGeometryStore store(settingsIn(dir));
        // With nothing stored, load gives nullopt and there are no initial window properties.
        QCOMPARE(store.load(), std::nullopt);
        QVERIFY(store.initialProperties().isEmpty());

        const WindowGeometryStore::Geometry saved{QRect(40, 30, 1280, 800), true};
        store.save(saved);
        WindowGeometryStore again(settingsIn(dir));
        QCOMPARE(again.load(), std::optional(saved));
        QCOMPARE(settingsIn(dir)->value(QStringLiteral("fontSize")).toInt(), 16);

        // Damaged values count as nothing stored.
        settingsIn(dir)->setValue(QStringLiteral("window/width"), QStringLiteral("breit"));
        QCOMPARE(WindowGeometryStore(settingsIn(dir)).load(), std::nullopt);
        settingsIn(dir)->setValue(QStringLiteral("window/width"), 0);
        QCOMPARE(WindowGeometryStore(settingsIn(dir)).load(), std::nullopt);
    }

    void fittedOntoTheScreens_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("on the screen") << QRect(100, 100, 1100, 760) << QRect(100, 100, 1100, 760);
        QTest::newRow("on the second monitor") << QRect(2000, 50, 1000, 700) << QRect(2000, 50, 1000, 700);
        // With its monitor gone, the window is pushed left until it fits the remaining screen:
        // 1920 - 1000 = 920. Its y and size are kept.
        QTest::newRow("monitor gone") << QRect(5000, 50, 1000, 700) << QRect(920, 50, 1000, 700);
        QTest::newRow("partly off the top left") << QRect(-300, -40, 800, 600) << QRect(0, 0, 800, 600);
        // A rectangle larger than the screen is cut to the screen's size and placed at its origin.
        QTest::newRow("larger than the screen") << QRect(10, 10, 3000, 2000) << QRect(0, 0, 1920, 1050);
    }

    void fittedOntoTheScreens()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, fitted);
        const QList<QRect> screens{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
        // "monitor gone": only the first screen is left.
        const QList<QRect> present = QTest::currentDataTag() == QByteArray("monitor gone") ? screens.mid(0, 1) : screens;
        QCOMPARE(WindowGeometryStore::fitted(stored, present), fitted);
    }

    // The store follows the window: the size before maximising is what comes back.
    void followsTheWindowAndRestoresIt()
    {
        QTemporaryDir dir;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect normal(available.x() + 50, available.y() + 40, 700, 500);
        {
            QWindow window;
            window.setGeometry(normal);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            WindowGeometryStore store(settingsIn(dir));
            store.track(&window);
            window.resize(720, 520);
            // QTRY polls because the store learns of the resize from the window's events, not at
            // once.
            QTRY_COMPARE(store.tracked().normal.size(), QSize(720, 520));
            window.showMaximized();
            QTRY_VERIFY(store.tracked().maximized);
            QCOMPARE(store.tracked().normal.size(), QSize(720, 520));
            window.hide(); // closing: what was seen last stays
            // The tracked state last seen, maximised with a normal size of 720 x 520, is what gets
            // written.
            store.saveTracked();
        }
        WindowGeometryStore store(settingsIn(dir));
        const auto loaded = store.load();
        QVERIFY(loaded);
        QVERIFY(loaded->maximized);
        QCOMPARE(loaded->normal.size(), QSize(720, 520));
        // initialProperties turns the stored geometry into window properties. The width and height
        // come from the normal size, and visibility is maximised, as an int.
        const QVariantMap initial = store.initialProperties();
        QCOMPARE(initial.value(QStringLiteral("width")).toInt(), 720);
        QCOMPARE(initial.value(QStringLiteral("height")).toInt(), 520);
        QCOMPARE(initial.value(QStringLiteral("visibility")).toInt(), int(QWindow::Maximized));
    }
};

QTEST_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
