/*
 * Drives the running main window through the statistics screen and the "Import / Export" screen,
 * calling the caller's shoot callback for each state and combining every result into one flag.
 * showDestination finds the drawer's controller under "mainScreen", selects a destination by its
 * label and waits 300 ms for the screen to appear. pause spins a local event loop so QML keeps
 * rendering meanwhile. The window is widened to 1280×800 for the wide shots and put back to its
 * earlier size for the narrow ones. The name filter and the attachment switch are reset after use,
 * so later shots see the normal state.
 */
#include "backup_statistik_shots.h"

#include "providers/app_provider.h"

#include <QDir>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace {

// Blocks the caller for ms milliseconds but keeps processing events, so bindings, animations and
// loaders can progress; a plain sleep would freeze the window too.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Switches the main window to the drawer destination with this label; yields its screen.
QQuickItem *showDestination(QQuickWindow *window, const QString &label, const QString &screenName)
{
    auto *main = window->findChild<QQuickItem *>(QStringLiteral("mainScreen"));
    QObject *controller = main ? main->property("controller").value<QObject *>() : nullptr;
    // No main screen or no controller gives nullptr, which the caller reports as a screen that did
    // not load.
    if (!controller)
        return nullptr;
    const QVariantList destinations = controller->property("destinations").toList();
    for (int i = 0; i < destinations.size(); ++i) {
        if (destinations[i].toMap().value(QStringLiteral("label")).toString() == label) {
            QMetaObject::invokeMethod(controller, "select", Q_ARG(int, i));
            // The index i is the position in the controller's "destinations" list, so select gets
            // the same numbering the drawer uses.
            pause(300);
            return window->findChild<QQuickItem *>(screenName);
        }
    }
    return nullptr;
}

} // namespace

bool shootStatistikAndBackup(QQuickWindow *window, AppProvider &provider,
                             const std::function<bool(const QString &)> &shoot)
{
    bool ok = true;
    // Remembered so the narrow shots can return to the size the caller set.
    const QSize phone = window->size();
    window->resize(1280, 800);
    QQuickItem *statistik = showDestination(window, QStringLiteral("Statistik"), QStringLiteral("statistikScreen"));
    if (!statistik) {
        std::fprintf(stderr, "the statistics screen did not load\n");
        return false;
    }
    static const char *const tabs[] = {"statistik_verlauf", "statistik_ergebnisse_monat", "statistik_schuesse_monat"};
    for (int tab = 0; tab < 3; ++tab) {
        statistik->setProperty("currentTab", tab);
        ok &= shoot(QString::fromLatin1(tabs[tab]));
    }
    window->resize(phone);
    statistik->setProperty("currentTab", 0);
    ok &= shoot(QStringLiteral("statistik_verlauf_schmal"));
    // A name that no result matches empties the statistics for the "statistik_leer" shot;
    // std::nullopt removes the filter again.
    provider.setFilterName(QStringLiteral("Niemand"));
    ok &= shoot(QStringLiteral("statistik_leer"));
    provider.setFilterName(std::nullopt);

    window->resize(1280, 800);
    QQuickItem *backup = showDestination(window, QStringLiteral("Import / Export"), QStringLiteral("importExportScreen"));
    if (!backup) {
        std::fprintf(stderr, "the import/export screen did not load\n");
        return false;
    }
    QObject *controller = backup->property("controller").value<QObject *>();
    ok &= shoot(QStringLiteral("import_export_zip"));
    controller->setProperty("includeAttachments", false);
    ok &= shoot(QStringLiteral("import_export_json"));
    controller->setProperty("includeAttachments", true);

    // While exporting: the busy indicator stands in place of the buttons until the dialog is
    // answered; the native dialog is a window of its own and not in the picture.
    QMetaObject::invokeMethod(controller, "exportSave");
    ok &= shoot(QStringLiteral("import_export_exportiert"));
    if (auto *dialog = backup->property("saveDialog").value<QObject *>())
        QMetaObject::invokeMethod(dialog, "close");
    // The export started above is closed and cancelled before the question dialog is shot.
    QMetaObject::invokeMethod(controller, "cancelExport");

    // Without a "confirmDialog" property this shot is skipped and ok is left unchanged.
    if (auto *question = backup->property("confirmDialog").value<QObject *>()) {
        QMetaObject::invokeMethod(question, "open");
        ok &= shoot(QStringLiteral("import_export_frage"));
        QMetaObject::invokeMethod(question, "close");
        pause(300);
    }
    window->resize(phone);
    ok &= shoot(QStringLiteral("import_export_schmal"));
    return ok;
}
