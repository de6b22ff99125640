#include "ergebnisse_controller.h"

#include "providers/app_provider.h"

namespace {

// Entries of a filter drop-down and the index of the current filter value among them.
std::pair<QStringList, int> filterEntries(const QStringList &values, const std::optional<QString> &current)
{
    QStringList entries{ErgebnisseController::allEntry()};
    entries += values;
    if (!current)
        return {entries, 0};
    int index = int(values.indexOf(*current));
    if (index < 0) {
        entries.append(*current);
        return {entries, int(entries.size()) - 1};
    }
    return {entries, index + 1};
}

std::optional<QString> chosenValue(const QStringList &entries, int index)
{
    if (index <= 0 || index >= entries.size())
        return std::nullopt;
    return entries[index];
}

} // namespace

ErgebnisseController::ErgebnisseController(QObject *parent)
    : ScreenController(parent)
{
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
    if (provider())
        provider()->setFilterDiscipline(chosenValue(m_disciplineEntries, index));
}

void ErgebnisseController::chooseShooter(int index)
{
    if (provider())
        provider()->setFilterName(chosenValue(m_shooterEntries, index));
}

void ErgebnisseController::refresh()
{
    if (!provider()) {
        m_model.setScheiben({}, false);
        return;
    }
    auto disciplines = filterEntries(provider()->disciplines(), provider()->filterDiscipline());
    auto shooters = filterEntries(provider()->shooterNames(), provider()->filterName());
    // Unchanged entries are not handed out again: a drop-down given a new list resets its choice.
    if (std::tie(disciplines.first, disciplines.second, shooters.first, shooters.second)
        != std::tie(m_disciplineEntries, m_disciplineIndex, m_shooterEntries, m_shooterIndex)) {
        std::tie(m_disciplineEntries, m_disciplineIndex) = disciplines;
        std::tie(m_shooterEntries, m_shooterIndex) = shooters;
        Q_EMIT filtersChanged();
    }
    // Without a filter the list is the stored list itself: shared, not copied result by result.
    const bool filtered = provider()->filterDiscipline() || provider()->filterName();
    m_model.setScheiben(filtered ? provider()->filteredScheiben() : provider()->scheiben(),
                        provider()->filterName().has_value());
}
