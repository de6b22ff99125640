/*
 * Turns a list of results into the rows of the results list. Up to flatLimit results become one
 * card row each; larger lists become month header rows, each followed by its cards while that
 * month is expanded. setScheiben builds the groups and rows, then matches them to the rows shown
 * through rowChanges. It removes the surplus rows, switches the kept rows to the new contents,
 * inserts the new rows, and resets only when either list is empty. Card texts are built by card()
 * on first use and cached by result index until the next setScheiben. toggleGroup and the row and
 * result lookups all work on the same m_rows, m_groups and m_expanded.
 */
#include "ergebnisse_list_model.h"

#include "models/score_text.h"

#include <QHash>
#include <algorithm>

namespace {

const char *const monthNames[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// "yyyy-MM"
QString monthKeyOf(int number)
{
    // The number is read as year * 100 + month: 202403 gives "2024" and "03", so "2024-03". The
    // zero padding lets the keys sort as strings in date order.
    return QString::number(number / 100).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-')
           + twoDigits(number % 100);
}

} // namespace

ErgebnisseListModel::ErgebnisseListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString ErgebnisseListModel::circleText(const Scheibe &scheibe)
{
    // Tenth scoring shows totalRing01 and other results show totalRing, both with no decimals.
    return ScoreText::formatFixed(scheibe.isZehntel() ? scheibe.totalRing01 : scheibe.totalRing, 0);
}

QString ErgebnisseListModel::monthTitle(const QString &key)
{
    // Characters 5 and 6 of "2024-03" are the month. A key whose month is not 1 to 12 is returned
    // unchanged as its own title.
    const int month = key.mid(5, 2).toInt();
    if (month < 1 || month > 12)
        return key;
    return QString::fromUtf8(monthNames[month - 1]) + QLatin1Char(' ') + key.left(4);
}

void ErgebnisseListModel::setScheiben(const BlockList<Scheibe> &scheiben, bool shooterFilterSet,
                                      const QSet<qint64> &sumsDisagree)
{
    // The months are worked out here, on the calling thread, by walking the whole list with the
    // model's clock.
    setScheiben(scheiben, ScheibenList::monthRuns(scheiben, m_clock), shooterFilterSet, sumsDisagree);
}

void ErgebnisseListModel::setScheiben(const BlockList<Scheibe> &scheiben, const QList<ScheibenList::MonthRun> &months,
                                      bool shooterFilterSet, const QSet<qint64> &sumsDisagree)
{
    // Exactly flatLimit results stay flat; one more result switches to month groups.
    const bool grouped = scheiben.size() > flatLimit;
    QList<Group> groups;
    QSet<QString> expanded = m_expanded;
    QString newestKey = m_newestKey;
    if (grouped) {
        // Maps a month number to its group index, so that several runs of one month land in one
        // group with their counts added.
        QHash<int, int> groupOf;
        for (const ScheibenList::MonthRun &run : months) {
            auto it = groupOf.find(run.month);
            if (it == groupOf.end()) {
                it = groupOf.insert(run.month, int(groups.size()));
                const QString key = monthKeyOf(run.month);
                groups.append(Group{key, monthTitle(key), {}, {}, 0});
            }
            groups[*it].runs.append(run);
            groups[*it].count += run.count;
        }
        // Keys are zero-padded "yyyy-MM", so descending string order puts the newest month first.
        std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) { return a.key > b.key; });
        for (Group &g : groups)
            g.subtitle = QString::number(g.count) + QStringLiteral(" Ergebnisse");

        // A freshly built grouped list opens its newest month. While the list lives, a month keeps
        // its state across updates, and whenever another month comes to the top (a new result, a
        // changed filter) that month is opened.
        if (!m_grouped) {
            // Coming from a flat list, or from the first list, no earlier month state applies.
            expanded.clear();
            newestKey.clear();
        }
        // Example: the top month was "2024-03" and a result from April arrives. "2024-04" becomes
        // newestKey and is opened, while March keeps its state.
        if (!groups.isEmpty() && groups.first().key != newestKey) {
            newestKey = groups.first().key;
            expanded.insert(newestKey);
        }
    }
    QList<Row> rows = rowsOf(groups, expanded, grouped, scheiben.size());

    // Only the kind of each row and the key of each header are compared, position by position.
    bool sameShape = grouped == m_grouped && rows.size() == m_rows.size();
    for (qsizetype r = 0; sameShape && r < rows.size(); ++r) {
        const int group = rows[r].group;
        const int shown = m_rows[r].group;
        sameShape = (group < 0) == (shown < 0) && (group < 0 || groups[group].key == m_groups[shown].key);
    }

    // The view keeps its delegates: building them anew, as a reset would, costs the window more
    // than all the rest of an update. The rows shown are matched to the new ones run by run (a
    // run of headers to the next run of headers, cards to cards, from the top, where the view
    // looks), the surplus rows of each run are removed or inserted, and the rows kept change their
    // contents; so a delegate does not turn from card to header.
    const bool reset = m_rows.isEmpty() || rows.isEmpty(); // no delegates to keep
    const QList<RowChange> changes = reset ? QList<RowChange>() : rowChanges(m_rows, rows);
    if (reset)
        beginResetModel();
    // The rows that go, bottom up, while the rows still read the results they were made for.
    for (auto change = changes.crbegin(); change != changes.crend(); ++change) {
        // Each run's surplus lies just below its kept rows, at shownRow. Going from the last run
        // upward keeps the shown indices of the earlier runs valid.
        if (change->removed > 0) {
            beginRemoveRows({}, change->shownRow, change->shownRow + change->removed - 1);
            m_rows.remove(change->shownRow, change->removed);
            endRemoveRows();
        }
    }
    m_scheiben = scheiben;
    m_sumsDisagree = sumsDisagree;
    m_showShooter = !shooterFilterSet;
    m_grouped = grouped;
    m_groups = std::move(groups);
    m_expanded = std::move(expanded);
    m_newestKey = std::move(newestKey);
    // The texts of a card are made when the list first shows it (card()), so thousands of results
    // cost little more than a few.
    m_cards.clear();
    if (reset) {
        m_rows = std::move(rows);
        endResetModel();
    } else {
        // The rows kept read the new results from here on (their dataChanged follows), then the
        // rows that come, top down, each at its final place.
        QList<Row> kept;
        // After the removals the model holds exactly the kept rows of each run, in order. Here
        // they are replaced by the new rows for the same places, so the row count still matches
        // what the view has.
        kept.reserve(rows.size());
        for (const RowChange &change : changes)
            kept.append(rows.mid(change.row, change.kept));
        m_rows = std::move(kept);
        for (const RowChange &change : changes) {
            if (change.inserted > 0) {
                // The earlier runs are complete by now, so change.row + change.kept is the row's
                // final index. Example: shown header, 3 cards, header; new header, 5 cards,
                // header, 2 cards. The second run keeps 3 rows and inserts 2 at row 4, and the
                // last run inserts 2 at row 7.
                const int first = change.row + change.kept;
                beginInsertRows({}, first, first + change.inserted - 1);
                // Room is made first and then filled with the new rows.
                m_rows.insert(first, change.inserted, Row{});
                std::copy_n(rows.cbegin() + first, change.inserted, m_rows.begin() + first);
                endInsertRows();
            }
        }
        Q_ASSERT(m_rows.size() == rows.size());
        // Any remaining row may now show another result or month, so all rows are reported as
        // changed.
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
    if (!sameShape && !reset) // a reset shows the list from its top anyway
        Q_EMIT rowsRenewed();
    Q_EMIT contentChanged();
}

const ErgebnisseListModel::Card &ErgebnisseListModel::card(int result) const
{
    // Cached by index into m_scheiben. The cache is mutable so that this const lookup can fill it,
    // and setScheiben clears it because the indices then point to other results.
    auto found = m_cards.constFind(result);
    if (found == m_cards.constEnd()) {
        const Scheibe &s = m_scheiben[result];
        Card card;
        card.title = s.discipline;
        card.shooter = s.shooterName;
        card.dateText = m_clock.wallClock(s.date).dateTimeText();
        card.circleText = circleText(s);
        card.scoreText = ScoreText::of(s);
        found = m_cards.insert(result, std::move(card));
    }
    return *found;
}

QList<ErgebnisseListModel::RowChange> ErgebnisseListModel::rowChanges(const QList<Row> &shown,
                                                                      const QList<Row> &rows)
{
    // Runs of rows of one kind (headers or cards), as [first, end).
    const auto runsOf = [](const QList<Row> &list) {
        QList<std::pair<int, int>> runs;
        for (int r = 0; r < list.size(); ++r) {
            // A row starts a new run when its kind differs from that of the first row of the
            // current run.
            if (runs.isEmpty() || (list[r].group >= 0) != (list[runs.last().first].group >= 0))
                runs.append({r, r + 1});
            else
                runs.last().second = r + 1;
        }
        return runs;
    };
    const QList<std::pair<int, int>> before = runsOf(shown);
    const QList<std::pair<int, int>> after = runsOf(rows);
    QList<RowChange> changes;
    // Runs are paired by position; a side that has run out of runs counts as zero rows.
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        const int had = i < before.size() ? before[i].second - before[i].first : 0;
        const int has = i < after.size() ? after[i].second - after[i].first : 0;
        // Runs alternate in kind, so when the first runs differ in kind every later pair differs
        // too and nothing is kept. For example, a flat list that becomes grouped loses all its
        // cards, and then headers and cards are inserted.
        const bool sameKind = had > 0 && has > 0
                              && (shown[before[i].first].group >= 0) == (rows[after[i].first].group >= 0);
        const int kept = sameKind ? std::min(had, has) : 0;
        // A run missing on one side is placed at the end of that side's list.
        const int row = i < after.size() ? after[i].first : int(rows.size());
        const int shownRow = i < before.size() ? before[i].first : int(shown.size());
        // The removals of a run start just below its kept rows in the list shown.
        changes.append(RowChange{shownRow + kept, had - kept, row, kept, has - kept});
    }
    return changes;
}

QList<ErgebnisseListModel::Row> ErgebnisseListModel::rowsOf(const QList<Group> &groups, const QSet<QString> &expanded,
                                                            bool grouped, qsizetype results)
{
    QList<Row> rows;
    // A flat list has one card per result index, in list order.
    if (!grouped) {
        rows.reserve(results);
        for (int i = 0; i < results; ++i)
            rows.append(Row{-1, i});
        return rows;
    }
    for (int g = 0; g < groups.size(); ++g) {
        // Every group gets its header; its cards follow only while its key is expanded, in the
        // order of its runs.
        rows.append(Row{g, -1});
        if (expanded.contains(groups[g].key)) {
            for (const ScheibenList::MonthRun &run : groups[g].runs) {
                for (int i = run.first; i < run.first + run.count; ++i)
                    rows.append(Row{-1, i});
            }
        }
    }
    return rows;
}

int ErgebnisseListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent has no child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ErgebnisseListModel::data(const QModelIndex &index, int role) const
{
    // An out-of-range index or a child index gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    // A header row has no card texts: it gives empty strings for the text roles and -1 as its
    // result index.
    if (row.group >= 0) {
        const Group &g = m_groups[row.group];
        switch (role) {
        case IsHeaderRole: return true;
        case TitleRole: return g.title;
        case SubtitleRole: return g.subtitle;
        case ExpandedRole: return m_expanded.contains(g.key);
        case ResultIndexRole: return -1;
        case SumsDisagreeRole: return false;
        case DateTextRole:
        case CircleTextRole:
        case ScoreTextRole: return QString();
        default: return {};
        }
    }
    const Card &c = card(row.result);
    switch (role) {
    case IsHeaderRole: return false;
    case TitleRole: return c.title;
    // The name is empty while a shooter filter is set, because m_showShooter is false then.
    case SubtitleRole: return m_showShooter ? c.shooter : QString();
    case DateTextRole: return c.dateText;
    case CircleTextRole: return c.circleText;
    case ScoreTextRole: return c.scoreText;
    case ExpandedRole: return false;
    case ResultIndexRole: return row.result;
    case SumsDisagreeRole: {
        const Scheibe &s = m_scheiben[row.result];
        // A result without an id never carries the mark.
        return s.id && m_sumsDisagree.contains(*s.id);
    }
    default: return {};
    }
}

QHash<int, QByteArray> ErgebnisseListModel::roleNames() const
{
    return {{IsHeaderRole, "isHeader"},     {TitleRole, "title"},
            {SubtitleRole, "subtitle"},     {DateTextRole, "dateText"},
            {CircleTextRole, "circleText"}, {ScoreTextRole, "scoreText"},
            {ExpandedRole, "expanded"},     {ResultIndexRole, "resultIndex"},
            {SumsDisagreeRole, "sumsDisagree"}};
}

void ErgebnisseListModel::toggleGroup(int row)
{
    // Rows out of range and card rows are ignored.
    if (row < 0 || row >= m_rows.size() || m_rows[row].group < 0)
        return;
    const Group &g = m_groups[m_rows[row].group];
    // While the group is expanded, its cards are the count rows directly below the header, and
    // collapsing removes exactly that range.
    const int count = g.count;
    if (m_expanded.contains(g.key)) {
        // beginRemoveRows and endRemoveRows are only sent for a non-empty range.
        if (count > 0)
            beginRemoveRows({}, row + 1, row + count);
        m_expanded.remove(g.key);
        m_rows.remove(row + 1, count);
        if (count > 0)
            endRemoveRows();
    } else {
        if (count > 0)
            beginInsertRows({}, row + 1, row + count);
        m_expanded.insert(g.key);
        QList<Row> cards;
        cards.reserve(count);
        for (const ScheibenList::MonthRun &run : g.runs) {
            for (int i = run.first; i < run.first + run.count; ++i)
                cards.append(Row{-1, i});
        }
        m_rows.insert(row + 1, cards.size(), Row{}); // room, then the cards in place
        std::copy(cards.cbegin(), cards.cend(), m_rows.begin() + row + 1);
        if (count > 0)
            endInsertRows();
    }
    const QModelIndex header = index(row);
    // Only the header's expanded flag changes; its other roles stay as they were.
    Q_EMIT dataChanged(header, header, {ExpandedRole});
}

bool ErgebnisseListModel::isResultRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].result >= 0;
}

std::optional<Scheibe> ErgebnisseListModel::scheibeForRow(int row) const
{
    if (!isResultRow(row))
        return std::nullopt;
    return m_scheiben[m_rows[row].result];
}

int ErgebnisseListModel::rowOfResult(const Scheibe &result) const
{
    // The result is found by its place in the list order, using the model's clock; in a flat list
    // that index is also its row.
    const qsizetype index = ScheibenList::indexOf(m_scheiben, result, m_clock);
    if (index < 0)
        return -1;
    if (!m_grouped)
        return int(index);
    // Only the row indices are walked (a flat array), never the results themselves.
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) { return row.result == index; });
    // When the index is not among the rows, the result's month is collapsed.
    return found != m_rows.cend() ? int(found - m_rows.cbegin()) : -1;
}

bool ErgebnisseListModel::isCollapsedHeader(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].group >= 0
           && !m_expanded.contains(m_groups[m_rows[row].group].key);
}

bool ErgebnisseListModel::containsResult(const Scheibe &result) const
{
    // Unlike rowOfResult, this is also true for a result in a collapsed month.
    return ScheibenList::indexOf(m_scheiben, result, m_clock) >= 0;
}

QVariant ErgebnisseListModel::scheibeAt(int row) const
{
    const std::optional<Scheibe> s = scheibeForRow(row);
    // A header row or an out-of-range row gives an invalid QVariant.
    return s ? QVariant::fromValue(*s) : QVariant();
}
