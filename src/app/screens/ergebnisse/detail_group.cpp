/*
 * Builds group figures for a list of shots through GroupAnalysis. It then turns those figures into
 * label and value rows and into a QVariantMap for QML; empty figures mean there is no group.
 */
#include "detail_group.h"

#include "services/group_analysis.h"

#include <QVariantList>

DetailGroup DetailGroup::of(const QList<Treffer> &shots)
{
    DetailGroup group;
    // Counts every given shot, with a position or not; only GroupAnalysis::positions narrows the
    // list down to positioned shots.
    group.shotCount = shots.size();
    const std::vector<QPointF> points = GroupAnalysis::positions({shots.constData(), size_t(shots.size())});
    group.target.figures = GroupAnalysis::analyse(points);
    return group;
}

QList<DetailGroup::Row> DetailGroup::rows() const
{
    return GroupAnalysis::figureRows(target.figures, shotCount);
}

QVariantMap DetailGroup::info(const QString &title, const QString &noGroupNote) const
{
    QVariantList rowList;
    for (const Row &row : rows())
        rowList.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
    // The note is empty while a group exists, whatever noGroupNote holds; offset and rows are both
    // taken from the same figures.
    return {
        {QStringLiteral("available"), available()},
        {QStringLiteral("title"), title},
        {QStringLiteral("offset"), GroupAnalysis::describeOffset(target.figures)},
        {QStringLiteral("rows"), rowList},
        {QStringLiteral("note"), available() ? QString() : noGroupNote},
    };
}

QString DetailGroup::noPositionsNote()
{
    return QStringLiteral("Keine Trefferlagen gespeichert – Gruppenanalyse nicht möglich");
}

QString DetailGroup::noPositionsInSelectionNote()
{
    return QStringLiteral("Keine Trefferlagen in den gewählten Serien – Gruppenanalyse nicht möglich");
}
