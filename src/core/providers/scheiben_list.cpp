#include "scheiben_list.h"

#include "models/result_order.h"

#include <algorithm>

void ScheibenList::reset(QList<Scheibe> scheiben, int unreadable, QSet<qint64> sumsDisagree, bool sumsUnchecked)
{
    m_sumsUnchecked = sumsUnchecked;
    m_scheiben = std::move(scheiben);
    m_unreadable = unreadable;
    m_sumsDisagree = std::move(sumsDisagree);
    m_read = true;
    m_shooterNames.clear();
    m_disciplines.clear();
    for (const Scheibe &s : std::as_const(m_scheiben))
        countResult(s, 1);
}

void ScheibenList::apply(const QList<qint64> &removedIds, std::optional<Scheibe> stored, bool storedSumsDisagree)
{
    for (qint64 id : removedIds)
        m_sumsDisagree.remove(id);
    if (!removedIds.isEmpty()) {
        const auto removed = [&](const Scheibe &s) { return s.id && removedIds.contains(*s.id); };
        for (const Scheibe &s : std::as_const(m_scheiben)) {
            if (removed(s))
                countResult(s, -1);
        }
        m_scheiben.removeIf(removed);
    }
    if (!stored)
        return;
    // Found without writing: the list is copied (when the UI still holds it) only by the insert.
    const auto at = std::partition_point(m_scheiben.cbegin(), m_scheiben.cend(), [&](const Scheibe &s) {
        return ResultOrder::isAbove(m_clock, s, *stored);
    });
    countResult(*stored, 1);
    if (storedSumsDisagree && stored->id)
        m_sumsDisagree.insert(*stored->id);
    m_scheiben.insert(at - m_scheiben.cbegin(), std::move(*stored));
}

void ScheibenList::markSumsChecked(const QSet<qint64> &disagreeing)
{
    // Checked on the same connection, after every write before: the ids are those stored now.
    m_sumsDisagree.unite(disagreeing);
    m_sumsUnchecked = false;
}

ScheibenList::Snapshot ScheibenList::snapshot() const
{
    return {m_scheiben, monthRuns(m_scheiben, m_clock), m_shooterNames.keys(), m_disciplines.keys(), m_unreadable,
            m_sumsDisagree, m_sumsUnchecked};
}

QList<ScheibenList::MonthRun> ScheibenList::monthRuns(const QList<Scheibe> &scheiben, const LocalClock &clock)
{
    QList<MonthRun> runs;
    for (int i = 0; i < scheiben.size(); ++i) {
        const int month = clock.wallClock(scheiben.at(i).date).monthNumber(); // at(): no copy of a shared list
        if (runs.isEmpty() || runs.last().month != month)
            runs.append(MonthRun{month, i, 0});
        ++runs.last().count;
    }
    return runs;
}

void ScheibenList::count(Counts &counts, const QString &value, int delta)
{
    auto it = counts.find(value);
    if (it == counts.end()) {
        if (delta > 0)
            counts.insert(value, delta);
        return;
    }
    *it += delta;
    if (*it <= 0)
        counts.erase(it);
}

void ScheibenList::countResult(const Scheibe &s, int delta)
{
    count(m_shooterNames, s.shooterName, delta);
    count(m_disciplines, s.discipline, delta);
}

QList<Scheibe> ScheibenList::filtered(const QList<Scheibe> &scheiben, const std::optional<QString> &discipline,
                                      const std::optional<QString> &name)
{
    if (!discipline && !name)
        return scheiben;
    QList<Scheibe> passed;
    for (const Scheibe &s : scheiben) {
        if ((!discipline || s.discipline == *discipline) && (!name || s.shooterName == *name))
            passed.append(s);
    }
    return passed;
}
