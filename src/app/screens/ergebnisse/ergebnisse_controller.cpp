/*
 * Drives the results list screen: it mirrors the application state's stored results, filter values
 * and loading state into the list model, and keeps one selected result across list changes.
 * refresh rebuilds the filter drop-down entries, then either hands the stored list straight to the
 * model or filters it on the worker pool. A generation counter makes a filtering answer that a
 * later refresh has overtaken be dropped. The selection is kept as the record itself, and its row
 * is looked up again whenever the model's rows change. When the record leaves the list, the card
 * near its old row takes its place; auto-select picks the first card unless the user cleared the
 * selection.
 */
#include "ergebnisse_controller.h"

#include "off_thread.h"
#include "providers/app_provider.h"
#include "ringfolio_error.h"
#include "app_logging.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Entries of a filter drop-down and the index of the current filter value among them.
std::pair<QStringList, int> filterEntries(const QStringList &values, const std::optional<QString> &current)
{
    // Entry 0 is the "all" entry, so value i sits at entry i + 1; chosenValue maps entry 0 back to
    // no filter.
    QStringList entries{ErgebnisseController::allEntry()};
    entries += values;
    if (!current)
        return {entries, 0};
    // A current value that is not among the values is appended so the drop-down can still show it:
    // values {A, B} with current C give entries {all, A, B, C} and index 3.
    int index = int(values.indexOf(*current));
    if (index < 0) {
        entries.append(*current);
        return {entries, int(entries.size()) - 1};
    }
    return {entries, index + 1};
}

std::optional<QString> chosenValue(const QStringList &entries, int index)
{
    // The "all" entry or an index outside the entries means no filter.
    if (index <= 0 || index >= entries.size())
        return std::nullopt;
    return entries[index];
}

} // namespace

ErgebnisseController::ErgebnisseController(QObject *parent)
    : ScreenController(List | Filters, parent)
{
    // Opening or closing a month moves the selected card or hides it.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &ErgebnisseController::updateSelectedRow);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &ErgebnisseController::updateSelectedRow);
}

QVariant ErgebnisseController::selectedScheibe() const
{
    return m_selected ? QVariant::fromValue(*m_selected) : QVariant();
}

void ErgebnisseController::select(const std::optional<Scheibe> &scheibe)
{
    // Only a change of selectedId() signals selectionChanged; the row is looked up again in every
    // case.
    const qint64 before = selectedId();
    m_selected = scheibe;
    if (selectedId() != before)
        Q_EMIT selectionChanged();
    updateSelectedRow();
}

void ErgebnisseController::updateSelectedRow()
{
    // -1 when nothing is selected or the selection has no id; otherwise the row the model reports
    // for it.
    const int row = m_selected && m_selected->id ? m_model.rowOfResult(*m_selected) : -1;
    if (row == m_selectedRow)
        return;
    m_selectedRow = row;
    Q_EMIT selectedRowChanged();
}

void ErgebnisseController::selectRow(int row)
{
    const std::optional<Scheibe> scheibe = m_model.scheibeForRow(row);
    if (!scheibe)
        return;
    // Choosing a card undoes an earlier explicit clear, so auto-select may act again later.
    m_userCleared = false;
    select(scheibe);
}

void ErgebnisseController::selectResult(qint64 id)
{
    // Asked for by id alone (another screen shows a result): found by one walk of the list.
    const std::optional<Scheibe> found = ScheibenList::byId(m_model.scheiben(), id);
    const int row = found ? m_model.rowOfResult(*found) : -1;
    if (row >= 0)
        selectRow(row);
}

void ErgebnisseController::moveSelection(int step)
{
    if (step == 0 || m_model.rowCount() == 0)
        return;
    const int direction = step > 0 ? 1 : -1;
    // Without a selected row, going down starts at the first row and going up at the last.
    int row = m_selectedRow >= 0 ? m_selectedRow + direction : (direction > 0 ? 0 : m_model.rowCount() - 1);
    for (; row >= 0 && row < m_model.rowCount(); row += direction) {
        if (m_model.isResultRow(row)) {
            selectRow(row);
            return;
        }
        // Rows that are neither cards nor collapsed headers are stepped over.
        if (!m_model.isCollapsedHeader(row))
            continue;
        // The cards of a collapsed month appear below its header: going down they come next,
        // going up the last of them is the one above where the user came from.
        m_model.toggleGroup(row);
        // Going down, the loop's next row is the first card just opened. Going up, the opened
        // cards lie below row, so the last of them is sought; a month that opens with no cards
        // leaves last == row and the walk goes on upward.
        if (direction < 0) {
            int last = row;
            while (m_model.isResultRow(last + 1))
                ++last;
            if (last > row) {
                selectRow(last);
                return;
            }
        }
    }
}

void ErgebnisseController::clearSelection()
{
    m_userCleared = true;
    select(std::nullopt);
}

void ErgebnisseController::setAutoSelect(bool on)
{
    if (on == m_autoSelect)
        return;
    m_autoSelect = on;
    Q_EMIT autoSelectChanged();
    applyAutoSelect();
}

void ErgebnisseController::applyAutoSelect()
{
    // Only when nothing is selected and the user has not cleared the selection.
    if (m_autoSelect && !m_selected && !m_userCleared) {
        const int row = cardRowNear(0);
        if (row >= 0)
            select(m_model.scheibeForRow(row));
    }
}

int ErgebnisseController::cardRowNear(int row) const
{
    const int rows = m_model.rowCount();
    for (int r = std::max(0, row); r < rows; ++r) {
        if (m_model.isResultRow(r))
            return r;
    }
    // Nothing at or after row: search backwards from the row before it, capped at the list's end.
    // Example: with 5 rows and row 7, the forward loop finds nothing and the backward one starts
    // at 4.
    for (int r = std::min(row, rows) - 1; r >= 0; --r) {
        if (m_model.isResultRow(r))
            return r;
    }
    return -1;
}

void ErgebnisseController::deleteSelected()
{
    if (m_selected && m_selected->id)
        deleteResult(*m_selected->id);
}

QCoro::Task<void> ErgebnisseController::deleteResult(qint64 id)
{
    // The screen and the state may both be gone when the deletion answers; success brings no
    // notice here.
    QPointer<ErgebnisseController> self(this);
    QPointer<AppProvider> state = provider();
    if (!state)
        co_return;
    try {
        co_await state->deleteScheibe(id);
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT self->notice(QStringLiteral("Fehler: ") + errorDisplayText(e), QStringLiteral("error"));
    }
}

void ErgebnisseController::setShowFilter(bool show)
{
    if (show == m_showFilter)
        return;
    m_showFilter = show;
    Q_EMIT showFilterChanged();
}

void ErgebnisseController::chooseDiscipline(int index)
{
    // chosenValue turns the "all" entry into no filter.
    if (provider())
        provider()->setFilterDiscipline(chosenValue(m_disciplineEntries, index));
}

void ErgebnisseController::chooseShooter(int index)
{
    if (provider())
        provider()->setFilterName(chosenValue(m_shooterEntries, index));
}

void ErgebnisseController::setUnreadableNotice(const QString &text)
{
    if (text == m_unreadableNotice)
        return;
    m_unreadableNotice = text;
    Q_EMIT unreadableNoticeChanged();
}

void ErgebnisseController::providerSet()
{
    if (provider()) {
        connect(provider(), &AppProvider::loadingChanged, this, &ErgebnisseController::updateLoading);
        connect(provider(), &AppProvider::loadErrorChanged, this, &ErgebnisseController::loadErrorChanged);
    }
    // Emitted even without a provider, so the shown error follows the new provider or clears.
    Q_EMIT loadErrorChanged();
    refresh(inputs());
}

void ErgebnisseController::retryLoading()
{
    if (!provider())
        return;
    // A second failure is only logged here.
    provider()->loadData().then([] {}, [](const std::exception &error) {
        qCWarning(lcMainScreen).noquote() << "reading the stored results failed again:" << errorDisplayText(error);
    });
}

void ErgebnisseController::updateLoading()
{
    const bool loading = provider() && provider()->loading();
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void ErgebnisseController::refresh(Inputs)
{
    updateLoading();
    if (!provider()) {
        // Drops the answer of any filtering still running for the previous provider.
        ++m_listGeneration;
        setUnreadableNotice({});
        m_model.setScheiben({}, false);
        keepSelection(-1);
        return;
    }
    setUnreadableNotice(provider()->unreadableNotice());
    auto disciplines = filterEntries(provider()->disciplines(), provider()->filterDiscipline());
    auto shooters = filterEntries(provider()->shooterNames(), provider()->filterName());
    // Unchanged entries are not handed out again: a drop-down given a new list resets its choice.
    if (std::tie(disciplines.first, disciplines.second, shooters.first, shooters.second)
        != std::tie(m_disciplineEntries, m_disciplineIndex, m_shooterEntries, m_shooterIndex)) {
        std::tie(m_disciplineEntries, m_disciplineIndex) = disciplines;
        std::tie(m_shooterEntries, m_shooterIndex) = shooters;
        Q_EMIT filtersChanged();
    }
    // Counts the stored results, not the filtered list.
    const bool nothingStored = provider()->scheibenCount() == 0;
    if (nothingStored != m_nothingStored) {
        m_nothingStored = nothingStored;
        Q_EMIT nothingStoredChanged();
    }
    // Each new list takes a generation; showFiltered shows its answer only if no later refresh
    // came in between.
    ++m_listGeneration;
    if (provider()->filterDiscipline() || provider()->filterName())
        showFiltered();
    else // the stored list itself, shared, with the months the worker made: not walked here
        showList(provider()->scheiben(), provider()->monthRuns(), false, provider()->sumsDisagree());
}

namespace {

struct Filtered
{
    BlockList<Scheibe> scheiben;
    QList<ScheibenList::MonthRun> months;
};

} // namespace

QCoro::Task<void> ErgebnisseController::showFiltered()
{
    QPointer<ErgebnisseController> self(this);
    // Read before the await, as are the filter flag and the disagreeing sums, so the shown list
    // and its flags come from the same refresh.
    const quint64 generation = m_listGeneration;
    const bool shooterFilterSet = provider()->filterName().has_value();
    const QSet<qint64> sumsDisagree = provider()->sumsDisagree();
    // (The future is made before it is awaited: g++ 12 destroys a temporary of a co_await
    // expression twice.)
    QFuture<Filtered> filtering = QtConcurrent::run(OffThread::pool(),
        [all = provider()->scheiben(), discipline = provider()->filterDiscipline(), name = provider()->filterName(),
         clock = LocalClock()]() mutable {
            Filtered filtered{ScheibenList::filtered(all, discipline, name), {}};
            filtered.months = ScheibenList::monthRuns(filtered.scheiben, clock);
            all = BlockList<Scheibe>(); // may be the last reference to a list the state has let go
            return filtered;
        });
    Filtered filtered = co_await filtering;
    if (!self || generation != m_listGeneration) {
        OffThread::release(std::move(filtered)); // a newer list is shown or coming
        co_return;
    }
    showList(filtered.scheiben, filtered.months, shooterFilterSet, sumsDisagree);
    OffThread::release(std::move(filtered));
}

void ErgebnisseController::showList(const BlockList<Scheibe> &scheiben, const QList<ScheibenList::MonthRun> &months,
                                    bool shooterFilterSet, const QSet<qint64> &sumsDisagree)
{
    // The old list is held until the model has the new one and is then passed to
    // OffThread::release; the row is read before setScheiben changes the rows.
    BlockList<Scheibe> previous = m_model.scheiben();
    const int previousRow = m_selectedRow;
    m_model.setScheiben(scheiben, months, shooterFilterSet, sumsDisagree);
    keepSelection(previousRow);
    OffThread::release(std::move(previous));
}

void ErgebnisseController::keepSelection(int previousRow)
{
    // Still listed: only its row may have moved.
    if (m_selected && m_selected->id && m_model.containsResult(*m_selected)) {
        updateSelectedRow();
        return;
    }
    if (m_selected) {
        // Gone from the list: the card that took its place, so deleting walks down the list.
        const int row = previousRow >= 0 ? cardRowNear(previousRow) : -1;
        select(row >= 0 ? m_model.scheibeForRow(row) : std::nullopt);
    }
    updateSelectedRow();
    // Runs last, so a selection that found no card nearby may still be filled by auto-select.
    applyAutoSelect();
}
