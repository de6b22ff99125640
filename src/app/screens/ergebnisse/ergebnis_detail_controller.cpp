/*
 * Backs the result detail screen. OpenedResult holds the opened result, and m_current holds its
 * stored version when there is one. A scheduled read fills ErgebnisDetailData in takeRead, which
 * also caches all shots, the global shot numbers and the group of the whole result.
 * updateSelection then builds the group for the series chosen through the chips. Provider changes
 * update the stored record, the target colours or the tab list, depending on which input changed.
 * deleteResult removes the result through the provider and asks the screen to close.
 */
#include "ergebnis_detail_controller.h"

#include "app_logging.h"
#include "models/score_text.h"
#include "providers/app_provider.h"
#include "services/sum_check.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace {

// Turns label and value rows into maps with the keys label and value.
QVariantList toVariantRows(const QList<ErgebnisDetailTexts::Row> &rows)
{
    QVariantList list;
    for (const auto &row : rows)
        list.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
    return list;
}

} // namespace

ErgebnisDetailController::ErgebnisDetailController(QObject *parent)
    : ScreenController(List | Settings | Switches, parent)
    , m_result([this](std::optional<ResultRecord> stored) { takeRead(std::move(stored)); },
               [this](const QString &reason) { readFailed(reason); })
{
}

void ErgebnisDetailController::providerSet()
{
    // Caches the switch so that refresh can emit tabsChanged only when devMode actually flips.
    m_devMode = provider() && provider()->devMode();
    updateCurrent();
    scheduleLoad();
    Q_EMIT tabsChanged();
    Q_EMIT targetStyleChanged();
}

QVariant ErgebnisDetailController::scheibe() const
{
    return m_result.hasOpened() ? QVariant::fromValue(m_result.opened()) : QVariant();
}

void ErgebnisDetailController::setScheibe(const QVariant &scheibe)
{
    if (!scheibe.canConvert<Scheibe>())
        return;
    setOpened(scheibe.value<Scheibe>());
}

void ErgebnisDetailController::setOpened(const Scheibe &scheibe)
{
    m_result.open(scheibe);
    // The data and the result group are reset before updateCurrent and updateSelection. The
    // selection group is then built from empty data, and the old result's figures and chosen
    // series vanish at once.
    m_data = {};
    m_resultGroup = {};
    updateCurrent();
    updateSelection();
    Q_EMIT scheibeChanged();
    Q_EMIT loadedChanged();
    scheduleLoad();
}

void ErgebnisDetailController::scheduleLoad()
{
    // A missing provider returns here; providerSet schedules the read later. Nothing opened, or
    // data already loaded, also reads nothing.
    if (!provider() || !m_result.hasOpened() || m_data.loaded())
        return;
    if (!opened().id) { // nothing stored to read: the page is as complete as it gets
        // The zero timer lets loadedChanged arrive after the current call returns, as a scheduled
        // read's answer would.
        QTimer::singleShot(0, this, [this] { settle(); });
        return;
    }
    // Read after the screen has been built, so its first frame does not wait for the database.
    m_result.scheduleRead(provider());
}

void ErgebnisDetailController::load()
{
    if (!opened().id) {
        settle();
        return;
    }
    m_result.read(provider());
}

void ErgebnisDetailController::settle()
{
    // Emits loadedChanged at most once through this path; takeRead sets m_settled and emits on its
    // own.
    if (m_settled)
        return;
    m_settled = true;
    Q_EMIT loadedChanged();
}

void ErgebnisDetailController::readFailed(const QString &reason)
{
    // The screen stays in its loading state; the reason goes to the log only.
    qCInfo(lcDetail).noquote() << "reading the opened result failed:" << reason;
    // Settling emits loadedChanged even though m_data stays unloaded.
    settle();
}

void ErgebnisDetailController::takeRead(std::optional<ResultRecord> stored)
{
    // The sums are checked before the lists are moved out of stored below, since the moves empty
    // it.
    m_sumWarnings = stored ? SumCheck::disagreements(*stored) : QStringList();
    // A result deleted meanwhile has no series left.
    ErgebnisDetailData data;
    data.serien = stored ? std::move(stored->serien) : QList<Serie>();
    for (qsizetype i = 0; stored && i < data.serien->size(); ++i) {
        // Shot lists are paired with series by index and filed under the series id. A series
        // without an id, or without a shot list at that index, gets no entry.
        if (const auto serieId = (*data.serien)[i].id; serieId && i < stored->treffer.size())
            data.trefferBySerie.insert(*serieId, std::move(stored->treffer[i]));
    }
    // The old selection is carried over and then cut to the ids read now: chosen {4, 7} with
    // series 4 and 9 read back leaves {4}.
    data.selectedSerien = m_data.selectedSerien;
    m_data = std::move(data);
    // A reload keeps the chosen series that still exist.
    QSet<qint64> known;
    for (const Serie &serie : *m_data.serien) {
        if (serie.id)
            known.insert(*serie.id);
    }
    m_data.selectedSerien.intersect(known);

    // These caches are computed once per read, so the getters do not rebuild them.
    m_hasPositions = m_data.hasPositions();
    m_allTreffer = m_data.allTreffer();
    m_resultGroup = DetailGroup::of(m_allTreffer);
    m_shotNumbers = m_data.globalShotNumbers();
    m_serien.setSerien(m_data, opened().scoringFormat);
    m_settled = true;
    Q_EMIT loadedChanged();
    // Runs after the data is replaced, so the selection group is built from the new shots and the
    // surviving selection.
    updateSelection();
}

void ErgebnisDetailController::reload()
{
    load();
}

void ErgebnisDetailController::refresh(Inputs changed)
{
    // Only a new list can change the stored record: the settings change the target's colours, the
    // switches the tabs.
    if (changed & List)
        updateCurrent();
    if (changed & Settings)
        Q_EMIT targetStyleChanged();
    // A switch change that leaves devMode as it was emits nothing.
    if ((changed & Switches) && provider() && provider()->devMode() != m_devMode) {
        m_devMode = provider()->devMode();
        Q_EMIT tabsChanged();
    }
}

void ErgebnisDetailController::updateCurrent()
{
    std::optional<Scheibe> stored = m_result.storedIn(provider());
    m_stored = stored.has_value();
    // Without a stored record (never saved, deleted, or no provider) the opened copy is shown;
    // m_stored records which case holds.
    m_current = stored ? std::move(*stored) : opened();
    Q_EMIT currentChanged();
}

void ErgebnisDetailController::updateSelection()
{
    m_filteredTreffer = m_data.filteredTreffer();
    m_selectionGroup = DetailGroup::of(m_filteredTreffer);
    Q_EMIT selectionChanged();
}

QStringList ErgebnisDetailController::tabs() const
{
    // The first three tabs keep their indices; "DB" is only appended at the end.
    QStringList tabs{QStringLiteral("Übersicht"), QStringLiteral("Serien"), QStringLiteral("Anhang")};
    if (m_devMode)
        tabs.append(QStringLiteral("DB"));
    return tabs;
}

QString ErgebnisDetailController::title() const
{
    return m_result.hasOpened() ? ErgebnisDetailTexts::title(m_current) : QString();
}

QVariantList ErgebnisDetailController::personRows() const
{
    return m_result.hasOpened() ? toVariantRows(ErgebnisDetailTexts::personRows(m_current)) : QVariantList();
}

QString ErgebnisDetailController::resultText() const
{
    return m_result.hasOpened() ? ScoreText::of(m_current) : QString();
}

QVariantList ErgebnisDetailController::figureRows() const
{
    return m_result.hasOpened() ? toVariantRows(ErgebnisDetailTexts::figureRows(m_current)) : QVariantList();
}

TargetStyle ErgebnisDetailController::targetStyle() const
{
    // Without a provider, default settings decide the colours.
    return TargetStyle::of(provider() ? provider()->settings() : AppSettings());
}

QVariantList ErgebnisDetailController::chips() const
{
    QVariantList chips;
    // Chip 0 ("Alle") is selected exactly when no series is chosen, since an empty selection
    // stands for all series.
    chips.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Alle")},
                             {QStringLiteral("selected"), m_data.selectedSerien.isEmpty()}});
    if (m_data.serien) {
        for (const Serie &serie : *m_data.serien) {
            chips.append(QVariantMap{
                {QStringLiteral("label"), QStringLiteral("S") + QString::number(serie.serieNumber)},
                {QStringLiteral("selected"), serie.id && m_data.selectedSerien.contains(*serie.id)}});
        }
    }
    return chips;
}

void ErgebnisDetailController::chooseChip(int index)
{
    // Index 0 selects all series; index i above 0 toggles series i−1, so index 2 toggles the
    // second series. Out-of-range indices and series without an id return before updateSelection.
    if (index == 0) {
        m_data.selectAllSerien();
    } else if (m_data.serien && index > 0 && index <= m_data.serien->size()) {
        const Serie &serie = (*m_data.serien)[index - 1];
        if (!serie.id)
            return;
        m_data.toggleSerie(*serie.id);
    } else {
        return;
    }
    updateSelection();
}

QString ErgebnisDetailController::firstColumnHeader() const
{
    // The first column follows the result's own scoring: a zehntel result leads with tenths.
    return opened().isZehntel() ? QStringLiteral("Ring (0.1)") : QStringLiteral("Ring");
}

QString ErgebnisDetailController::secondColumnHeader() const
{
    return opened().isZehntel() ? QStringLiteral("Ring") : QStringLiteral("Ring (0.1)");
}

QVariantMap ErgebnisDetailController::resultGroupInfo() const
{
    // While loading there is nothing to tell yet.
    return m_resultGroup.info(QStringLiteral("Gruppe"), m_data.loaded() ? DetailGroup::noPositionsNote() : QString());
}

QVariantMap ErgebnisDetailController::selectionGroupInfo() const
{
    QStringList chosen;
    if (m_data.serien) {
        for (const Serie &serie : *m_data.serien) {
            if (serie.id && m_data.selectedSerien.contains(*serie.id))
                chosen << QStringLiteral("S") + QString::number(serie.serieNumber);
        }
    }
    // Chosen S1 and S3 give "Gruppe: S1, S3", in series order; nothing chosen gives "Gruppe: alle
    // Serien".
    const QString title = QStringLiteral("Gruppe: ")
                          + (chosen.isEmpty() ? QStringLiteral("alle Serien") : chosen.join(QStringLiteral(", ")));
    QString note;
    if (m_data.loaded())
        note = m_data.selectedSerien.isEmpty() ? DetailGroup::noPositionsNote() : DetailGroup::noPositionsInSelectionNote();
    return m_selectionGroup.info(title, note);
}

void ErgebnisDetailController::setShowGroup(bool show)
{
    // Setting the same value emits nothing.
    if (show == m_showGroup)
        return;
    m_showGroup = show;
    Q_EMIT showGroupChanged();
}

QCoro::Task<void> ErgebnisDetailController::deleteResult()
{
    QPointer<ErgebnisDetailController> self(this);
    QPointer<AppProvider> provider = this->provider();
    // The id is taken from the opened record, not from m_current.
    const std::optional<qint64> id = opened().id;
    // A result without an id, or a missing provider, deletes nothing and emits no signal.
    if (!provider || !id)
        co_return;
    try {
        co_await provider->deleteScheibe(*id);
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT self->notice(QStringLiteral("Fehler: ") + errorDisplayText(e), QStringLiteral("error"));
        co_return;
    }
    // closeRequested follows only a successful delete, and only while the controller still exists.
    if (self)
        Q_EMIT self->closeRequested();
}

void ErgebnisDetailController::requestDelete()
{
    // Starts the coroutine without awaiting it; the outcome arrives as notice or closeRequested.
    deleteResult();
}
