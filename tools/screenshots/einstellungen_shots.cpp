/*
 * Walks the settings screen and the "DB" tab of one result's detail page, saving a screenshot
 * through the callbacks in EinstellungenShots after each change. findItem finds items by
 * objectName with a depth-first search through visual children, and scrollTo moves a flickable so
 * that a card sits near its top. Settings changes go through the provider and are awaited with
 * SyncWait::run before the next shot. Developer mode is switched on before the developer card is
 * shot, and editing before the edit dialog is opened. Both are switched off again at the end, so
 * later shots start from the defaults.
 */
#include "einstellungen_shots.h"

#include "providers/app_provider.h"
#include "sync_wait.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

// The search is depth-first through childItems and returns the first match in that order. A null
// root gives nullptr, so a caller may pass the result of an earlier failed search.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Nothing is returned. A label that matches nothing leaves the current screen in place, and the
// caller notices only when its next findItem fails. The loop does not stop at the first match.
void selectDestination(QQuickWindow *window, const QString &label)
{
    QQuickItem *main = findItem(window->contentItem(), QStringLiteral("mainScreen"));
    QObject *controller = main ? main->property("controller").value<QObject *>() : nullptr;
    if (!controller)
        return;
    const QVariantList destinations = controller->property("destinations").toList();
    for (int i = 0; i < destinations.size(); ++i) {
        if (destinations[i].toMap().value(QStringLiteral("label")).toString() == label)
            QMetaObject::invokeMethod(controller, "select", Q_ARG(int, i));
    }
}

void scrollTo(QQuickItem *flickable, QQuickItem *item)
{
    if (!flickable || !item)
        return;
    // This is the largest scroll position: contentHeight minus the visible height, kept at 0 or
    // more for content shorter than the view.
    const qreal maxY = std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
    // The item's top is taken in content coordinates, less a 16 px margin. Example: a card at 900
    // in content 1200 high, seen in a view 600 high, gives y 884, which is clamped to maxY 600.
    const qreal y = item->mapToItem(flickable->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y() - 16;
    flickable->setProperty("contentY", std::clamp<qreal>(y, 0, maxY));
}

} // namespace

bool shootEinstellungenAndDb(QQuickWindow *window, AppProvider &provider, qint64 detailId,
                             const EinstellungenShots &tools)
{
    bool ok = true;
    // Sample server access data is stored first, so the API card shows filled fields in the shots
    // that follow.
    AppSettingsChanges access;
    access.apiEndpoint = QStringLiteral("http://schiessstand.example.de/meyton");
    access.apiLogin = QStringLiteral("mmuster");
    access.apiPassword = QStringLiteral("geheim123");
    access.apiNachname = QStringLiteral("Muster");
    access.apiVorname = QStringLiteral("Max");
    // The change is applied over the current settings and awaited before the settings screen is
    // opened.
    SyncWait::run(provider.updateSettings(provider.settings().copyWith(access)));

    // "Allgemein" with developer mode off (password hidden), then on, scrolled to the switches.
    selectDestination(window, QStringLiteral("Einstellungen"));
    tools.pause(500);
    QQuickItem *screen = findItem(window->contentItem(), QStringLiteral("einstellungenScreen"));
    // Without the settings screen none of the following steps can run, so the whole function
    // reports failure.
    if (!screen)
        return false;
    QObject *controller = screen->property("controller").value<QObject *>();
    QQuickItem *allgemein = findItem(screen, QStringLiteral("allgemeinTab"));
    ok &= tools.shoot(QStringLiteral("einstellungen_allgemein"));
    scrollTo(allgemein, findItem(screen, QStringLiteral("apiCard")));
    ok &= tools.shoot(QStringLiteral("einstellungen_allgemein_api"));
    SyncWait::run(provider.setDevMode(true));
    tools.pause(200);
    scrollTo(allgemein, findItem(screen, QStringLiteral("entwicklerCard")));
    ok &= tools.shoot(QStringLiteral("einstellungen_allgemein_entwickler"));

    // A watched folder chosen (a real folder of its own, so that it is watched as in use; removed
    // when the tool ends).
    static QTemporaryDir folders;
    // The watched path is a subfolder created by mkpath, so it exists by the time the setting is
    // stored.
    const QString inbox = QDir(folders.path()).filePath(QStringLiteral("Ergebnislisten"));
    QDir().mkpath(inbox);
    AppSettingsChanges watched;
    watched.watchedFolder = inbox;
    SyncWait::run(provider.updateSettings(provider.settings().copyWith(watched)));
    tools.pause(300);
    scrollTo(allgemein, findItem(screen, QStringLiteral("watchedFolderCard")));
    ok &= tools.shoot(QStringLiteral("einstellungen_ordner_ueberwachen"));
    // An empty path clears the watched folder again before the colour shot.
    watched.watchedFolder = QString();
    SyncWait::run(provider.updateSettings(provider.settings().copyWith(watched)));

    // A colour field holding only five digits: the swatch stays empty.
    controller->setProperty("targetFillColorText", QStringLiteral("00a07"));
    scrollTo(allgemein, findItem(screen, QStringLiteral("scheibeCard")));
    ok &= tools.shoot(QStringLiteral("einstellungen_farbe_ungueltig"));

    // Tab index 1 holds the selection values. It is shot before its add dialog is opened for the
    // discipline list.
    screen->setProperty("currentTab", 1);
    ok &= tools.shoot(QStringLiteral("einstellungen_auswahlwerte"));
    QObject *auswahlwerte = screen->property("auswahlwerte").value<QObject *>();
    QObject *addDialog = auswahlwerte->property("addDialog").value<QObject *>();
    // QML functions take untyped arguments as QVariant, so both strings are wrapped that way.
    QMetaObject::invokeMethod(addDialog, "openFor", Q_ARG(QVariant, QStringLiteral("discipline")),
                              Q_ARG(QVariant, QStringLiteral("Disziplin")));
    ok &= tools.shoot(QStringLiteral("einstellungen_hinzufuegen"));
    QMetaObject::invokeMethod(addDialog, "close");
    tools.pause(300);
    selectDestination(window, QStringLiteral("Ergebnisse"));
    tools.pause(300);

    // The "DB" tab of the rifle result with its PDF: editing off, on, the edit dialog, re-parse.
    SyncWait::run(provider.setDevModeEdit(false));
    QQuickItem *detail = tools.openDetail(detailId);
    if (!detail)
        return false;
    tools.pause(400);
    // Index 3 selects the DB tab of the detail page.
    detail->setProperty("currentTab", 3);
    ok &= tools.shoot(QStringLiteral("detail_db"));
    SyncWait::run(provider.setDevModeEdit(true));
    tools.pause(200);
    QQuickItem *dbTab = nullptr;
    // The DB tab lives in a loader whose "item" stays null until it has loaded; in that case the
    // function gives up.
    if (QQuickItem *loader = findItem(detail, QStringLiteral("dbTabLoader")))
        dbTab = loader->property("item").value<QQuickItem *>();
    if (!dbTab)
        return false;
    scrollTo(dbTab, findItem(dbTab, QStringLiteral("serie0")));
    ok &= tools.shoot(QStringLiteral("detail_db_bearbeiten"));
    QObject *editDialog = dbTab->property("editDialog").value<QObject *>();
    QObject *dbController = dbTab->property("controller").value<QObject *>();
    // value(0) on an empty list returns a default QVariant, so with no series or no shot firstShot
    // becomes an empty map and nothing crashes.
    const QVariantMap firstShot = dbController->property("serien").toList().value(0).toMap()
                                      .value(QStringLiteral("shots")).toList().value(0).toMap();
    // Opens the edit dialog for the first shot's posX field, prefilled with the sixth entry of its
    // editTexts list.
    QMetaObject::invokeMethod(editDialog, "openFor", Q_ARG(QVariant, QStringLiteral("treffer")),
                              Q_ARG(QVariant, firstShot.value(QStringLiteral("id"))), Q_ARG(QVariant, QStringLiteral("posX")),
                              Q_ARG(QVariant, firstShot.value(QStringLiteral("editTexts")).toStringList().value(5)));
    ok &= tools.shoot(QStringLiteral("detail_db_dialog"));
    QMetaObject::invokeMethod(editDialog, "close");
    tools.pause(300);
    // Scrolled back to the top so the re-parse question is shot over the start of the tab.
    dbTab->setProperty("contentY", 0);
    QObject *reparseDialog = dbTab->property("reparseDialog").value<QObject *>();
    QMetaObject::invokeMethod(reparseDialog, "open");
    ok &= tools.shoot(QStringLiteral("detail_db_neu_parsen"));
    QMetaObject::invokeMethod(reparseDialog, "close");
    tools.pause(300);
    tools.closePage(detail);
    // Edit mode and then developer mode go back off, leaving the settings as the later shots
    // expect them.
    SyncWait::run(provider.setDevModeEdit(false));
    SyncWait::run(provider.setDevMode(false));
    return ok;
}
