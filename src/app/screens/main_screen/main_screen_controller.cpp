/*
 * Holds the main navigation entries and which one is selected. The "Admin" entry is added only
 * while the provider reports an admin login. When the list changes, the selection follows the
 * entry that was shown. startLoading loads the stored results once. reload loads them whenever it
 * is called. Both only log errors.
 */
#include "main_screen_controller.h"

#include "app_logging.h"

#include <QVariantMap>
#include <algorithm>

MainScreenController::MainScreenController(QObject *parent)
    : ScreenController(Settings, parent) // the "Admin" entry follows the login
    , m_destinations(destinationsFor(false))
{
}

// The entries keep a fixed order; "Admin" comes just before "Import / Export".
QList<MainScreenController::Destination> MainScreenController::destinationsFor(bool admin)
{
    QList<Destination> list{
        {QStringLiteral("Ergebnisse"), QStringLiteral("list"), QStringLiteral("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml")},
        {QStringLiteral("Statistik"), QStringLiteral("bar_chart"), QStringLiteral("qrc:/Ringfolio/screens/statistik/StatistikScreen.qml")},
        {QStringLiteral("QR Code"), QStringLiteral("qr_code_scanner"), QStringLiteral("qrc:/Ringfolio/screens/qr_scanner/QrScannerScreen.qml")},
        {QStringLiteral("Datei öffnen"), QStringLiteral("file_open"), QStringLiteral("qrc:/Ringfolio/screens/import_file/ImportFileScreen.qml")},
        {QStringLiteral("Meyton API"), QStringLiteral("cloud_download"), QStringLiteral("qrc:/Ringfolio/screens/meyton_api/MeytonApiImportScreen.qml")},
    };
    if (admin)
        list.append({QStringLiteral("Admin"), QStringLiteral("admin_panel_settings"), QStringLiteral("qrc:/Ringfolio/screens/meyton_api/MeytonApiAdminScreen.qml")});
    list.append({QStringLiteral("Import / Export"), QStringLiteral("import_export"),
                 QStringLiteral("qrc:/Ringfolio/screens/import_export/ImportExportScreen.qml")});
    list.append({QStringLiteral("Einstellungen"), QStringLiteral("settings"),
                 QStringLiteral("qrc:/Ringfolio/screens/einstellungen/EinstellungenScreen.qml")});
    return list;
}

void MainScreenController::refresh(Inputs)
{
    auto next = destinationsFor(provider() && provider()->isAdmin());
    // Only the "Admin" entry comes and goes, so an unchanged size means the list is unchanged.
    if (next.size() == m_destinations.size())
        return;
    // The selection stays on the destination shown, not on its index: the "Admin" entry coming or
    // going moves the entries below it. A destination that is gone leaves its index, clamped.
    const QString shown = m_destinations.at(currentIndex()).label;
    m_destinations = std::move(next);
    const auto same = std::find_if(m_destinations.cbegin(), m_destinations.cend(),
                                   [&shown](const Destination &d) { return d.label == shown; });
    // If the shown entry is gone, the old index stays, and currentIndex clamps it.
    if (same != m_destinations.cend())
        m_selectedIndex = int(same - m_destinations.cbegin());
    Q_EMIT destinationsChanged();
}

QVariantList MainScreenController::destinations() const
{
    QVariantList list;
    for (const Destination &d : m_destinations)
        list << QVariantMap{{QStringLiteral("label"), d.label}, {QStringLiteral("icon"), d.icon}};
    return list;
}

int MainScreenController::currentIndex() const
{
    // Keeps the index inside the list when it has shrunk.
    return std::clamp(m_selectedIndex, 0, int(m_destinations.size()) - 1);
}

QString MainScreenController::currentLabel() const
{
    return m_destinations.at(currentIndex()).label;
}

QString MainScreenController::currentScreenUrl() const
{
    return m_destinations.at(currentIndex()).screenUrl;
}

void MainScreenController::select(int index)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= m_destinations.size())
        return;
    m_selectedIndex = index;
    Q_EMIT destinationsChanged();
}

void MainScreenController::reload()
{
    if (!provider())
        return;
    // Setting the flag makes a later startLoading do nothing.
    m_loadingStarted = true;
    provider()->loadData().then([] {}, [](const std::exception &error) {
        qCWarning(lcMainScreen).noquote() << "reloading the stored results failed:" << errorDisplayText(error);
    });
}

void MainScreenController::startLoading()
{
    // Only the first call loads, and only when a provider is set.
    if (m_loadingStarted || !provider())
        return;
    m_loadingStarted = true;
    // An error of the first load is not shown: the list then stays empty. It goes to the log.
    provider()->loadData().then([] {}, [](const std::exception &error) {
        qCWarning(lcMainScreen).noquote() << "loading the stored results failed:" << errorDisplayText(error);
    });
}
