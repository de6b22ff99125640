/*
 * Serves the filtered server entries to the import screen. setItems resets the model and builds
 * each subtitle once. The selection, stored and error data are keyed by scheibenId and replaced
 * whole by their setters, which emit dataChanged for their own roles over all rows. data looks
 * each row's id up in those, so they may also hold ids that are not in the list.
 */
#include "meyton_api_entry_model.h"

MeytonApiEntryModel::MeytonApiEntryModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString MeytonApiEntryModel::subtitleOf(const MeytonApiScheibeItem &item)
{
    // The date uses a fixed dd.MM.yyyy HH:mm pattern, independent of the locale.
    return item.disziplin + QStringLiteral(" · ")
           + item.zeitstempel.toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QLatin1Char('\n')
           + item.starterliste;
}

void MeytonApiEntryModel::setItems(const QList<MeytonApiScheibeItem> &items)
{
    beginResetModel();
    m_items = items;
    // m_subtitles stays index-aligned with m_items, because data reads it by row.
    m_subtitles.clear();
    m_subtitles.reserve(m_items.size());
    for (const MeytonApiScheibeItem &item : m_items)
        m_subtitles.append(subtitleOf(item));
    endResetModel();
}

void MeytonApiEntryModel::setSelected(const QSet<qint64> &selected)
{
    // An equal set emits nothing.
    if (selected == m_selected)
        return;
    m_selected = selected;
    announce({SelectedRole});
}

void MeytonApiEntryModel::setStored(const QHash<qint64, QString> &stored)
{
    if (stored == m_stored)
        return;
    m_stored = stored;
    // The badge falls back from the stored figure to totalRing, so it changes along with the
    // stored set.
    announce({StoredRole, BadgeTextRole});
}

void MeytonApiEntryModel::setErrors(const QHash<qint64, QString> &errors)
{
    if (errors == m_errors)
        return;
    m_errors = errors;
    announce({ErrorTextRole});
}

void MeytonApiEntryModel::announce(const QList<int> &roles)
{
    // On an empty list index(0) would be invalid, so nothing is emitted.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), roles);
}

int MeytonApiEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MeytonApiEntryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MeytonApiScheibeItem &item = m_items.at(index.row());
    switch (role) {
    case ScheibenIdRole:
        return QVariant::fromValue(item.scheibenId);
    case TitleRole:
        return item.fullName();
    case SubtitleRole:
        return m_subtitles.at(index.row());
    case BadgeTextRole:
        // A stored id shows the stored figure; any other shows totalRing as a number.
        return m_stored.value(item.scheibenId, QString::number(item.totalRing));
    case SelectedRole:
        return m_selected.contains(item.scheibenId);
    case StoredRole:
        return m_stored.contains(item.scheibenId);
    case ErrorTextRole:
        return m_errors.value(item.scheibenId);
    default:
        return {};
    }
}

QHash<int, QByteArray> MeytonApiEntryModel::roleNames() const
{
    return {{ScheibenIdRole, "scheibenId"}, {TitleRole, "title"},      {SubtitleRole, "subtitle"},
            {BadgeTextRole, "badgeText"},   {SelectedRole, "selected"}, {StoredRole, "stored"},
            {ErrorTextRole, "errorText"}};
}
