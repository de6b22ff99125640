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
    return ScoreText::formatFixed(scheibe.isZehntel() ? scheibe.totalRing01 : scheibe.totalRing, 0);
}

QString ErgebnisseListModel::monthTitle(const QString &key)
{
    const int month = key.mid(5, 2).toInt();
    if (month < 1 || month > 12)
        return key;
    return QString::fromUtf8(monthNames[month - 1]) + QLatin1Char(' ') + key.left(4);
}

void ErgebnisseListModel::setScheiben(const QList<Scheibe> &scheiben, bool shooterFilterSet,
                                      const QSet<qint64> &sumsDisagree)
{
    beginResetModel();
    m_scheiben = scheiben;
    m_sumsDisagree = sumsDisagree;
    m_showShooter = !shooterFilterSet;
    const bool wasGrouped = m_grouped;
    m_grouped = m_scheiben.size() > flatLimit;

    // Only the month of every result is needed now; the texts of a card are made when the list
    // first shows it (cards()), so thousands of results cost little more than a few.
    m_cards.clear();

    m_groups.clear();
    if (m_grouped) {
        QHash<int, int> groupOf;
        for (int i = 0; i < m_scheiben.size(); ++i) {
            // at(): reading must not copy the shared list
            const int month = m_clock.wallClock(m_scheiben.at(i).date).monthNumber();
            auto it = groupOf.find(month);
            if (it == groupOf.end()) {
                it = groupOf.insert(month, int(m_groups.size()));
                const QString key = monthKeyOf(month);
                m_groups.append(Group{key, monthTitle(key), {}, {}});
            }
            m_groups[*it].results.append(i);
        }
        std::sort(m_groups.begin(), m_groups.end(),
                  [](const Group &a, const Group &b) { return a.key > b.key; });
        for (Group &g : m_groups)
            g.subtitle = QString::number(g.results.size()) + QStringLiteral(" Ergebnisse");

        // A freshly built grouped list opens its newest month. While the list lives, a month keeps
        // its state across updates, and whenever another month comes to the top (a new result, a
        // changed filter) that month is opened.
        if (!wasGrouped) {
            m_expanded.clear();
            m_newestKey.clear();
        }
        if (!m_groups.isEmpty() && m_groups.first().key != m_newestKey) {
            m_newestKey = m_groups.first().key;
            m_expanded.insert(m_newestKey);
        }
    }

    buildRows();
    endResetModel();
    Q_EMIT contentChanged();
}

const ErgebnisseListModel::Card &ErgebnisseListModel::card(int result) const
{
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

void ErgebnisseListModel::buildRows()
{
    m_rows.clear();
    if (!m_grouped) {
        m_rows.reserve(m_scheiben.size());
        for (int i = 0; i < m_scheiben.size(); ++i)
            m_rows.append(Row{-1, i});
        return;
    }
    for (int g = 0; g < m_groups.size(); ++g) {
        m_rows.append(Row{g, -1});
        if (m_expanded.contains(m_groups[g].key)) {
            for (int i : std::as_const(m_groups[g].results))
                m_rows.append(Row{-1, i});
        }
    }
}

int ErgebnisseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ErgebnisseListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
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
    case SubtitleRole: return m_showShooter ? c.shooter : QString();
    case DateTextRole: return c.dateText;
    case CircleTextRole: return c.circleText;
    case ScoreTextRole: return c.scoreText;
    case ExpandedRole: return false;
    case ResultIndexRole: return row.result;
    case SumsDisagreeRole: {
        const Scheibe &s = m_scheiben[row.result];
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
    if (row < 0 || row >= m_rows.size() || m_rows[row].group < 0)
        return;
    const Group &g = m_groups[m_rows[row].group];
    const int count = int(g.results.size());
    if (m_expanded.contains(g.key)) {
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
        for (int k = 0; k < count; ++k)
            m_rows.insert(row + 1 + k, Row{-1, g.results[k]});
        if (count > 0)
            endInsertRows();
    }
    const QModelIndex header = index(row);
    Q_EMIT dataChanged(header, header, {ExpandedRole});
}

const Scheibe *ErgebnisseListModel::scheibeForRow(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].result < 0)
        return nullptr;
    return &m_scheiben[m_rows[row].result];
}

int ErgebnisseListModel::rowOfResult(qint64 id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const int result = m_rows[row].result;
        if (result >= 0 && m_scheiben[result].id == id)
            return row;
    }
    return -1;
}

bool ErgebnisseListModel::isCollapsedHeader(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].group >= 0
           && !m_expanded.contains(m_groups[m_rows[row].group].key);
}

bool ErgebnisseListModel::containsResult(qint64 id) const
{
    return std::any_of(m_scheiben.cbegin(), m_scheiben.cend(), [id](const Scheibe &s) { return s.id == id; });
}

QVariant ErgebnisseListModel::scheibeAt(int row) const
{
    const Scheibe *s = scheibeForRow(row);
    return s ? QVariant::fromValue(*s) : QVariant();
}
