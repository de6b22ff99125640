/*
 * Turns the series of one result's detail data into list rows for QML, each with a title, a score
 * text and its shots as both ShotRow values and ready-made variant maps. setSerien rebuilds every
 * row inside a model reset. data() serves the four roles from the stored rows. toggleExpanded
 * flips one row's flag and signals only that role, so the rest of the row is not reloaded.
 */
#include "serien_list_model.h"

#include "models/score_text.h"

#include <QVariantMap>

SerienListModel::SerienListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SerienListModel::setSerien(const ErgebnisDetailData &data, const QString &scoringFormat)
{
    // With tenth scoring the decimal ring value goes to the first column and the whole ring to the
    // second; otherwise the two swap.
    const bool zehntel = scoringFormat == QLatin1String("zehntel");
    beginResetModel();
    m_rows.clear();
    if (data.serien) {
        // Counts the shots of earlier series so numbering runs on over the whole result: after a
        // series of 10 shots, shot 3 of the next series becomes 13.
        qint64 before = 0;
        for (const Serie &serie : *data.serien) {
            Row row;
            row.title = QStringLiteral("Serie ") + QString::number(serie.serieNumber);
            row.subtitle = ScoreText::of(scoringFormat, serie.totalRing, serie.totalRing01);
            // A series without an id still gets a row, but with no shots, and it adds nothing to
            // the running count.
            const QList<Treffer> shots = serie.id ? data.trefferBySerie.value(*serie.id) : QList<Treffer>();
            for (const Treffer &t : shots) {
                const QString ring = ScoreText::formatFixed(t.ring, 0);
                const QString ring01 = ScoreText::formatFixed(t.ring01, 1);
                ShotRow shot{t.shotNumber + before, zehntel ? ring01 : ring, zehntel ? ring : ring01};
                row.shots.append(shot);
                // The variant maps are built once here so data() can hand them out without
                // converting on each call.
                row.shotVariants.append(QVariantMap{
                    {QStringLiteral("number"), shot.number},
                    {QStringLiteral("first"), shot.first},
                    {QStringLiteral("second"), shot.second}});
            }
            before += shots.size();
            m_rows.append(row);
        }
    }
    endResetModel();
}

int SerienListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SerienListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case ShotsRole: return row.shotVariants;
    case ExpandedRole: return row.expanded;
    default: return {};
    }
}

QHash<int, QByteArray> SerienListModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {ShotsRole, "shots"}, {ExpandedRole, "expanded"}};
}

void SerienListModel::toggleExpanded(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Only the flag changes, and only ExpandedRole is named in dataChanged, so views keep the rest
    // of the row as it is.
    m_rows[row].expanded = !m_rows[row].expanded;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i, {ExpandedRole});
}
