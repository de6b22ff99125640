/*
 * Keeps the worker's results list together with state that runs parallel to it: a count of rows
 * per shooter name and per discipline, and one local month per row in list order. reset rebuilds
 * all of it from a full read. apply then removes and inserts rows after each write, touching the
 * counts and months at the same indices as the rows. snapshot turns that state into what the UI
 * receives without walking the rows. The static helpers work on any list, such as a snapshot's.
 */
#include "scheiben_list.h"

#include "models/result_order.h"

#include <algorithm>

// Counts and months are rebuilt from nothing, and the months are appended in row order, so
// m_months[i] always belongs to row i.
void ScheibenList::reset(BlockList<Scheibe> scheiben, int unreadable, QSet<qint64> sumsDisagree, bool sumsUnchecked)
{
    m_sumsUnchecked = sumsUnchecked;
    m_scheiben = std::move(scheiben);
    m_unreadable = unreadable;
    m_sumsDisagree = std::move(sumsDisagree);
    m_read = true;
    m_shooterNames.clear();
    m_disciplines.clear();
    m_months.clear();
    m_months.reserve(m_scheiben.size());
    m_scheiben.forEachRow([&](const ScheibeRow &row) {
        countResult(row.shooterName(), row.discipline(), 1);
        m_months.append(m_clock.wallClock(row.date()).monthNumber());
    });
}

void ScheibenList::apply(const QList<qint64> &removedIds, std::optional<Scheibe> stored, bool storedSumsDisagree)
{
    for (qint64 id : removedIds)
        m_sumsDisagree.remove(id);
    if (!removedIds.isEmpty()) {
        const auto removed = [&](const ScheibeRow &row) {
            const std::optional<qint64> id = row.id();
            return id && removedIds.contains(*id);
        };
        // Found without writing: only the blocks that hold one are copied (when the UI holds them).
        qsizetype index = 0;
        qsizetype gone = 0;
        m_scheiben.forEachRow([&](const ScheibeRow &row) {
            if (removed(row)) {
                countResult(row.shooterName(), row.discipline(), -1);
                // index - gone is the row's current position in m_months after earlier removals:
                // removing rows 1 and 3 of five first erases month 1, then month 3 - 1 = 2.
                m_months.removeAt(index - gone++);
            }
            ++index;
        });
        // Rows are removed only when one was found, so a write whose ids are not listed leaves
        // every block shared with the UI untouched.
        if (gone > 0)
            m_scheiben.removeRowsIf(removed);
    }
    if (!stored)
        return;
    // This is the first index whose row does not sort above stored, found on the already ordered
    // list; inserting there keeps the list in order.
    const qsizetype at = m_scheiben.partitionPoint([&](const Scheibe &s) {
        return ResultOrder::isAbove(m_clock, s, *stored);
    });
    countResult(stored->shooterName, stored->discipline, 1);
    if (storedSumsDisagree && stored->id)
        m_sumsDisagree.insert(*stored->id);
    m_months.insert(at, m_clock.wallClock(stored->date).monthNumber());
    m_scheiben.insert(at, std::move(*stored));
}

qsizetype ScheibenList::indexOf(const BlockList<Scheibe> &scheiben, const Scheibe &result, const LocalClock &clock)
{
    if (!result.id)
        return -1;
    // Only the row at the sorted position is checked. A differing id, as when the date changed or
    // the result is gone, falls back to a linear search by id.
    const qsizetype at = scheiben.partitionPoint([&](const Scheibe &s) { return ResultOrder::isAbove(clock, s, result); });
    if (at < scheiben.size() && scheiben.rowAt(at).id() == result.id)
        return at;
    const qint64 id = *result.id;
    return scheiben.indexOfRow([id](const ScheibeRow &row) { return row.id() == id; });
}

void ScheibenList::markSumsChecked(const QSet<qint64> &disagreeing)
{
    // Checked on the same connection, after every write before: the ids are those stored now.
    m_sumsDisagree.unite(disagreeing);
    m_sumsUnchecked = false;
}

ScheibenList::Snapshot ScheibenList::snapshot() const
{
    return {m_scheiben,runsOf(m_months), m_shooterNames.keys(), m_disciplines.keys(), m_unreadable, m_sumsDisagree,
            m_sumsUnchecked};
}

QList<ScheibenList::MonthRun> ScheibenList::runsOf(const QList<int> &months)
{
    QList<MonthRun> runs;
    for (int i = 0; i < months.size(); ++i) {
        // A new run starts at each change of month: months 202403, 202403, 202402, 202403 give the
        // runs (202403, 0, 2), (202402, 2, 1) and (202403, 3, 1).
        if (runs.isEmpty() || runs.last().month != months.at(i))
            runs.append(MonthRun{months.at(i), i, 0});
        ++runs.last().count;
    }
    return runs;
}

QList<ScheibenList::MonthRun> ScheibenList::monthRuns(const BlockList<Scheibe> &scheiben, const LocalClock &clock)
{
    QList<MonthRun> runs;
    int i = 0;
    scheiben.forEachRow([&](const ScheibeRow &row) {
        const int month = clock.wallClock(row.date()).monthNumber();
        if (runs.isEmpty() || runs.last().month != month)
            runs.append(MonthRun{month, i, 0});
        ++runs.last().count;
        ++i;
    });
    return runs;
}

// A value absent from counts is added only by a positive delta, and a value whose count falls to
// zero or below is erased. The keys are therefore exactly the values that some listed result
// carries.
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

void ScheibenList::countResult(const QString &shooterName, const QString &discipline, int delta)
{
    count(m_shooterNames, shooterName, delta);
    count(m_disciplines, discipline, delta);
}

BlockList<Scheibe> ScheibenList::filtered(const BlockList<Scheibe> &scheiben, const std::optional<QString> &discipline,
                                          const std::optional<QString> &name)
{
    // Without filters the input is returned as is, sharing its blocks; otherwise the passing rows
    // are copied into a new list.
    if (!discipline && !name)
        return scheiben;
    BlockList<Scheibe> passed;
    scheiben.forEachRow([&](const ScheibeRow &row) {
        if ((!discipline || row.discipline() == *discipline) && (!name || row.shooterName() == *name))
            passed.appendRow(row);
    });
    return passed;
}

std::optional<Scheibe> ScheibenList::byId(const BlockList<Scheibe> &scheiben, qint64 id)
{
    const qsizetype index = scheiben.indexOfRow([id](const ScheibeRow &row) { return row.id() == id; });
    if (index < 0)
        return std::nullopt;
    return scheiben.at(index);
}
