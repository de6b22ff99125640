#pragma once

#include "models/block_list.h"
#include "models/local_clock.h"
#include "models/scheibe.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>

// The stored results in list order (newest first by the instant of the date, then id descending) with
// their distinct shooter names and disciplines, as the database worker keeps them: read in full
// by a load, then changed in place by each write. The UI thread gets a shared copy (snapshot), so
// neither copying a long list nor collecting its names or months ever happens there. The list is a
// BlockList: a write that changes it while the UI still holds the previous snapshot copies only
// the block it changes, and the months are kept per result beside it, so that neither a change
// nor a snapshot walks all results.
//
// Used from one thread at a time (the worker's jobs run one after another).
class ScheibenList
{
public:
    // Consecutive results of the list in the same local month (as the shooter reads the date).
    // A month may come back in a later run when times of other zones interleave.
    struct MonthRun
    {
        int month = 0; // year * 100 + month (202403)
        int first = 0; // index of the run's first result
        int count = 0;
        friend bool operator==(const MonthRun &, const MonthRun &) = default;
    };
    // The months of results in list order, one pass; a list screen groups by them without looking
    // at each result again.
    static QList<MonthRun> monthRuns(const BlockList<Scheibe> &scheiben, const LocalClock &clock);
    // The results that pass the list filters (an unset one passes all), in list order; without
    // a filter the shared list itself. Pure: any thread may filter a snapshot.
    static BlockList<Scheibe> filtered(const BlockList<Scheibe> &scheiben, const std::optional<QString> &discipline,
                                       const std::optional<QString> &name);
    // The index of the listed result with result's id, -1 when none is listed. Found at its place
    // in the list order (a few steps, not a walk of a long list); only a result whose date has
    // changed since result was taken, or one that is gone, costs a walk.
    static qsizetype indexOf(const BlockList<Scheibe> &scheiben, const Scheibe &result, const LocalClock &clock);
    // The result with this id, made from its row; found without making the others.
    static std::optional<Scheibe> byId(const BlockList<Scheibe> &scheiben, qint64 id);

    struct Snapshot
    {
        BlockList<Scheibe> scheiben;
        // The months of scheiben, made with the list so that a screen need not walk it.
        QList<MonthRun> months;
        // Sorted by UTF-16 code unit, case-sensitive: capitals before small letters, umlauts after "z".
        QStringList shooterNames;
        QStringList disciplines;
        // Stored results the read left out because they cannot be read.
        int unreadable = 0;
        // The listed results whose printed sums disagree (SumCheck), by id.
        QSet<qint64> sumsDisagree;
        // Some results have no kept sum check yet: their marks follow (markSumsChecked).
        bool sumsUnchecked = false;
    };

    // After a full read of the stored results (already in list order), with the number of rows it
    // left out, the ids of those whose sums disagree, and whether some have not been checked yet.
    void reset(BlockList<Scheibe> scheiben, int unreadable, QSet<qint64> sumsDisagree = {}, bool sumsUnchecked = false);
    // Whether a read has filled the list (a failed read leaves it as it was).
    bool isRead() const { return m_read; }
    // After a committed write: the results with these ids leave the list, and stored (when
    // given) enters at its place in the list order, marked when its sums disagree.
    void apply(const QList<qint64> &removedIds, std::optional<Scheibe> stored, bool storedSumsDisagree = false);

    // The results checked after the read: those that disagree join the marks.
    bool sumsUnchecked() const { return m_sumsUnchecked; }
    void markSumsChecked(const QSet<qint64> &disagreeing);

    Snapshot snapshot() const;

private:
    // How many listed results carry each value.
    using Counts = QMap<QString, int>;
    // The months' runs of a list whose results' months are given in list order.
    static QList<MonthRun> runsOf(const QList<int> &months);
    static void count(Counts &counts, const QString &value, int delta);
    void countResult(const QString &shooterName, const QString &discipline, int delta);

    BlockList<Scheibe> m_scheiben;
    QList<int> m_months; // the local month of each result (MonthRun::month), in list order
    LocalClock m_clock;
    int m_unreadable = 0;
    QSet<qint64> m_sumsDisagree;
    bool m_sumsUnchecked = false;
    bool m_read = false;
    Counts m_shooterNames;
    Counts m_disciplines;
};
