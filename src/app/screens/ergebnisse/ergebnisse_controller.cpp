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
    : QObject(parent)
{
}

void ErgebnisseController::setProvider(AppProvider *provider)
{
    if (provider == m_provider)
        return;
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    if (m_provider)
        connect(m_provider, &AppProvider::changed, this, &ErgebnisseController::refresh);
    refresh();
    Q_EMIT providerChanged();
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
    if (m_provider)
        m_provider->setFilterDiscipline(chosenValue(m_disciplineEntries, index));
}

void ErgebnisseController::chooseShooter(int index)
{
    if (m_provider)
        m_provider->setFilterName(chosenValue(m_shooterEntries, index));
}

void ErgebnisseController::refresh()
{
    if (!m_provider) {
        m_model.setScheiben({}, false);
        return;
    }
    auto disciplines = filterEntries(m_provider->disciplines(), m_provider->filterDiscipline());
    auto shooters = filterEntries(m_provider->shooterNames(), m_provider->filterName());
    // Unchanged entries are not handed out again: a drop-down given a new list resets its choice.
    if (std::tie(disciplines.first, disciplines.second, shooters.first, shooters.second)
        != std::tie(m_disciplineEntries, m_disciplineIndex, m_shooterEntries, m_shooterIndex)) {
        std::tie(m_disciplineEntries, m_disciplineIndex) = disciplines;
        std::tie(m_shooterEntries, m_shooterIndex) = shooters;
        Q_EMIT filtersChanged();
    }
    // Without a filter the list is the stored list itself: shared, not copied result by result.
    const bool filtered = m_provider->filterDiscipline() || m_provider->filterName();
    m_model.setScheiben(filtered ? m_provider->filteredScheiben() : m_provider->scheiben(),
                        m_provider->filterName().has_value());
}
