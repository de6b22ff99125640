/*
 * Holds the state of the server import screen. fetchScheiben queries by sportpass id, else by
 * surname and first name, else today's entries, and keeps them in m_items. filtered() narrows
 * these to the chosen Disziplin, and updateList pushes that into m_model. The selection is a set
 * of scheibenIds in m_selected, mirrored to the model by setSelected. importSelected hands the
 * chosen ids to ServerImport, counts each finished entry and leaves the failed ones selected.
 * refresh recomputes the header and rebuilds the stored marks from the provider's results. While
 * m_loading is set, selection, filter, fetch and a second import are refused.
 */
#include "meyton_api_import_controller.h"

#include "ergebnisse_list_model.h"
#include "meyton_api_texts.h"
#include "ringfolio_error.h"
#include "services/meyton_api_service.h"
#include "services/server_import.h"
#include "platform/network_error.h"

#include <QPointer>
#include <algorithm>

MeytonApiImportController::MeytonApiImportController(QObject *parent)
    : ServerScreenController(List | Settings, parent)
{
}

MeytonApiImportController::~MeytonApiImportController() = default;

QString MeytonApiImportController::notConfiguredText()
{
    return QStringLiteral("API nicht konfiguriert.\nBitte Endpunkt, Login und Passwort in den Einstellungen hinterlegen.");
}

QString MeytonApiImportController::queryLabel() const
{
    // A sportpass id comes first, else the surname with the first name; without a provider or
    // either setting the label is "Heute".
    if (!provider())
        return QStringLiteral("Heute");
    const AppSettings &settings = provider()->settings();
    if (settings.apiSportpassId)
        return QStringLiteral("SportpassID ") + QString::number(*settings.apiSportpassId);
    if (!settings.apiNachname.isEmpty())
        return settings.apiNachname + QLatin1Char(' ') + settings.apiVorname;
    return QStringLiteral("Heute");
}

QString MeytonApiImportController::headerText() const
{
    return (m_connectionLost ? QStringLiteral("Verbindung unterbrochen · ") : QStringLiteral("Verbunden · "))
        + queryLabel();
}

void MeytonApiImportController::setConnectionLost(bool lost)
{
    if (lost == m_connectionLost)
        return;
    m_connectionLost = lost;
    // m_headerText is the cached header that refresh compares against.
    m_headerText = headerText();
    Q_EMIT headerChanged();
}

void MeytonApiImportController::refresh(Inputs changed)
{
    if (!provider())
        return;
    const QString header = headerText();
    if (header != m_headerText) {
        m_headerText = header;
        Q_EMIT headerChanged();
    }
    // A settings-only change updates only the header.
    if (!(changed & List))
        return; // the settings name the query; the marks of stored entries follow the list
    QHash<qint64, QString> stored;
    for (const Scheibe &scheibe : provider()->scheiben())
        stored.insert(scheibe.scheibenId, ErgebnisseListModel::circleText(scheibe));
    m_model.setStored(stored);
}

QList<MeytonApiScheibeItem> MeytonApiImportController::filtered() const
{
    if (!m_filterDisziplin)
        return m_items;
    QList<MeytonApiScheibeItem> list;
    for (const MeytonApiScheibeItem &item : m_items) {
        if (item.disziplin == *m_filterDisziplin)
            list.append(item);
    }
    return list;
}

QStringList MeytonApiImportController::disziplinen() const
{
    QStringList list;
    // Each Disziplin is taken once.
    for (const MeytonApiScheibeItem &item : m_items) {
        if (!list.contains(item.disziplin))
            list.append(item.disziplin);
    }
    std::sort(list.begin(), list.end()); // UTF-16 code units: plain character order
    return list;
}

QStringList MeytonApiImportController::filterChips() const
{
    const QStringList list = disziplinen();
    // With one Disziplin no chips are shown. Otherwise the "all" chip comes first, so chip 0 means
    // no filter and chip i means disziplinen()[i - 1]: ["KK", "LG"] gives [all, KK, LG], and
    // chooseFilter(2) filters LG.
    if (list.size() < 2)
        return {};
    return QStringList{MeytonApiTexts::allChip()} + list;
}

int MeytonApiImportController::filterIndex() const
{
    if (!m_filterDisziplin)
        return 0;
    // A filter value missing from the list gives -1 + 1 = 0, the "all" chip.
    return int(disziplinen().indexOf(*m_filterDisziplin)) + 1;
}

bool MeytonApiImportController::allSelected() const
{
    const QList<MeytonApiScheibeItem> list = filtered();
    // An empty filtered list counts as not all selected.
    if (list.isEmpty())
        return false;
    return std::all_of(list.begin(), list.end(),
                       [this](const MeytonApiScheibeItem &item) { return m_selected.contains(item.scheibenId); });
}

QString MeytonApiImportController::selectAllText() const
{
    if (allSelected())
        return QStringLiteral("Alle abwählen");
    // Counts the rows of the model, that is the filtered entries.
    return QStringLiteral("Alle auswählen (%1)").arg(m_model.rowCount());
}

double MeytonApiImportController::progress() const
{
    // Imported over selected: 3 of 12 gives 0.25. An empty selection gives 0 instead of dividing
    // by zero.
    return m_selected.isEmpty() ? 0.0 : double(m_importedCount) / double(m_selected.size());
}

QString MeytonApiImportController::importButtonText() const
{
    if (m_loading)
        return QStringLiteral("%1 / %2 importiert…").arg(m_importedCount).arg(m_selected.size());
    return MeytonApiTexts::scheiben(int(m_selected.size())) + QStringLiteral(" importieren");
}

QString MeytonApiImportController::importQuestion() const
{
    return MeytonApiTexts::scheiben(int(m_selected.size())) + QStringLiteral(" werden importiert.");
}

void MeytonApiImportController::toggleItem(qint64 scheibenId)
{
    if (m_loading)
        return;
    QSet<qint64> selected = m_selected;
    // QSet::remove reports whether the id was there; if not, it is added.
    if (!selected.remove(scheibenId))
        selected.insert(scheibenId);
    setSelected(std::move(selected));
}

void MeytonApiImportController::toggleAll()
{
    if (m_loading)
        return;
    QSet<qint64> selected = m_selected;
    const bool all = allSelected();
    // Only the filtered entries are toggled.
    for (const MeytonApiScheibeItem &item : filtered()) {
        if (all)
            selected.remove(item.scheibenId);
        else
            selected.insert(item.scheibenId);
    }
    setSelected(std::move(selected));
}

void MeytonApiImportController::chooseFilter(int index)
{
    if (m_loading)
        return;
    const QStringList list = disziplinen();
    // index == list.size() is valid, because 0 is the "all" chip.
    if (index < 0 || index > list.size())
        return;
    m_filterDisziplin = index == 0 ? std::nullopt : std::optional<QString>(list.at(index - 1));
    // Entries hidden by a filter are never imported.
    setSelected({});
    updateList();
}

QCoro::Task<void> MeytonApiImportController::connectToServer()
{
    if (!provider())
        co_return;
    const AppSettings settings = provider()->settings();
    // Unlike the admin screen, missing API settings show the not-configured text instead of trying
    // to log in.
    if (!settings.apiConfigured()) {
        setError(notConfiguredText());
        co_return;
    }
    co_await connectWith(settings);
}

QCoro::Task<void> MeytonApiImportController::fetchScheiben()
{
    QPointer<MeytonApiImportController> self(this);
    if (!api() || !provider())
        co_return;
    // The selection, filter and import errors are cleared before querying, so a new list starts
    // without old marks.
    setLoading(true);
    setError(std::nullopt);
    setSelected({});
    m_filterDisziplin.reset();
    m_importErrors.clear();
    m_model.setErrors(m_importErrors);
    updateList();

    const AppSettings settings = provider()->settings();
    try {
        QList<MeytonApiScheibeItem> items;
        // Sportpass id first; a name query needs both surname and first name; otherwise today's
        // entries.
        if (settings.apiSportpassId)
            items = co_await api()->getScheibenBySportpass(*settings.apiSportpassId);
        else if (!settings.apiNachname.isEmpty() && !settings.apiVorname.isEmpty())
            items = co_await api()->getScheibenByName(settings.apiNachname, settings.apiVorname);
        else
            items = co_await api()->getScheibenToday();
        if (self) {
            m_items = std::move(items);
            // A successful query clears the lost-connection header.
            setConnectionLost(false);
            updateList();
        }
    } catch (const std::exception &e) {
        if (self)
            setError(QStringLiteral("Abfrage fehlgeschlagen:\n") + errorDisplayText(e));
    }
    if (self)
        setLoading(false);
}

QCoro::Task<void> MeytonApiImportController::importSelected()
{
    QPointer<MeytonApiImportController> self(this);
    if (!api() || m_selected.isEmpty() || m_loading)
        co_return;
    // The ids keep the order of m_items, and selected ids that are not in m_items are left out.
    QList<qint64> chosen;
    for (const MeytonApiScheibeItem &item : m_items) {
        if (m_selected.contains(item.scheibenId))
            chosen.append(item.scheibenId);
    }
    MeytonApiService *service = api();
    setImportedCount(0);
    setLoading(true);
    // Old errors are cleared only for the chosen ids; other entries keep theirs.
    for (qint64 id : chosen)
        m_importErrors.remove(id);
    m_model.setErrors(m_importErrors);

    QSet<qint64> failed;
    QPointer<AppProvider> state = provider();
    if (!state)
        co_return;
    // Called once per entry, with the stored result on success or the error on failure; every call
    // counts one entry for the progress. Of the errors, only a NetworkError marks the connection
    // as lost.
    const auto report = [this, &failed](qint64 id, const Scheibe *stored, const std::exception *error) {
        if (stored) {
            setConnectionLost(false);
        } else {
            // The server is gone (stopped, network down): the header must not say "Verbunden".
            if (dynamic_cast<const NetworkError *>(error))
                setConnectionLost(true);
            failed.insert(id);
            m_importErrors.insert(id, errorDisplayText(*error));
        }
        setImportedCount(m_importedCount + 1);
    };
    // Ends before the next entry once the screen was left or the application is closing.
    const auto stop = [self, state] { return !self || !state; };
    QCoro::Task<ServerImport::Summary> imports = ServerImport::importEntries(*service, chosen, *state, report, stop);
    const ServerImport::Summary summary = co_await std::move(imports);
    // After the screen or the provider has gone, no member is touched.
    if (!self || !state)
        co_return;

    m_model.setErrors(m_importErrors);
    setLoading(false);
    // Failed entries stay selected, so that one more press retries them.
    setSelected(failed);
    // The notice counts come from the import summary, not from the set of failed ids.
    if (failed.isEmpty()) {
        Q_EMIT notice(MeytonApiTexts::scheiben(summary.imported) + QStringLiteral(" importiert"),
                      QStringLiteral("success"));
    } else {
        Q_EMIT notice(QStringLiteral("%1 importiert, %2 fehlgeschlagen").arg(summary.imported).arg(summary.failed),
                      QStringLiteral("partial"));
    }
}

void MeytonApiImportController::startConnect()
{
    if (!connecting() && !m_loading)
        connectToServer();
}

void MeytonApiImportController::startFetch()
{
    // Ignored while loading; startImport relies on the checks in importSelected.
    if (!m_loading)
        fetchScheiben();
}

void MeytonApiImportController::startImport()
{
    importSelected();
}

void MeytonApiImportController::setLoading(bool value)
{
    if (value == m_loading)
        return;
    m_loading = value;
    Q_EMIT stateChanged();
    // Both signals are emitted, because m_loading changes what the state and the progress show.
    Q_EMIT progressChanged();
}

void MeytonApiImportController::setSelected(QSet<qint64> selected)
{
    // stateChanged is emitted only when importing() differs after the new selection.
    const bool importingBefore = importing();
    m_selected = std::move(selected);
    m_model.setSelected(m_selected);
    Q_EMIT selectionChanged();
    Q_EMIT progressChanged();
    if (importing() != importingBefore)
        Q_EMIT stateChanged();
}

void MeytonApiImportController::setImportedCount(int count)
{
    // progressChanged is emitted on every call, even when the count is unchanged.
    m_importedCount = count;
    Q_EMIT progressChanged();
}

void MeytonApiImportController::updateList()
{
    m_model.setItems(filtered());
    // selectionChanged is emitted too, because allSelected and selectAllText depend on the
    // filtered list.
    Q_EMIT listChanged();
    Q_EMIT selectionChanged();
}
