#include "app_setup.h"
#include "incubation_pacer.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QTest>
#include <QTimer>

// The engine's asynchronous creation runs in slices with the event loop's turns between them.
class TestIncubationPacer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineCreatesInSlicesWithTurnsBetween()
    {
        QQmlEngine engine;
        AppSetup::registerProvider(engine, nullptr);
        QVERIFY(dynamic_cast<IncubationPacer *>(engine.incubationController()));

        // Many objects with bindings: many slices of work (some 80 ms on a slow machine).
        const QByteArray qml = "import QtQuick\nItem {\n"
                               "    Repeater { model: 5000; Item { width: parent.width / 2 } }\n"
                               "}\n";
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));

        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        // The turns that came while the objects were being created.
        connect(&turn, &QTimer::timeout, this, [&] {
            if (incubator.isLoading())
                ++turns;
        });
        turn.start();
        QElapsedTimer clock;
        clock.start();
        component.create(incubator);
        QVERIFY(incubator.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 60000);
        // One turn comes before the first slice; more only between slices.
        QVERIFY2(turns >= 2, qPrintable(QStringLiteral("%1 turns in %2 ms").arg(turns).arg(clock.elapsed())));
        delete incubator.object();
    }
};

QTEST_MAIN(TestIncubationPacer)
#include "tst_incubation_pacer.moc"
