#pragma once

#include "target_geometry.h"
#include "services/group_analysis.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSizeF>

class QPainter;

// Draws one target with its shots onto a square canvas: the rings, the black aiming mark, the ring
// numbers, every positioned shot as a pellet-sized disc with its number and, when asked, the group
// over them: the MPI as a cross, the covering circle and the mean-radius circle around the MPI.
// The group's lines keep their width on the screen whatever the zoom of the painter's world
// transformation.
class TargetPainter
{
public:
    struct Inputs
    {
        const TargetGeometry::RingTable *table = &TargetGeometry::airRifleTable();
        QList<Treffer> shots;
        QHash<qint64, qint64> shotNumbers;
        QColor targetFill;
        TargetGeometry::ShotColors shotColors;
        GroupFigures group;
        bool showGroup = false;
    };

    explicit TargetPainter(const Inputs &inputs) : m_in(inputs) {}

    void paint(QPainter &painter, const QSizeF &size) const;

    // The colours of the drawn group: a light core line inside a dark halo. Every background has
    // a WCAG contrast of at least 3:1 to one of the two, so the lines read on any target fill and
    // shot colour the settings allow, on the white rings and on the black alike.
    static QColor groupLineColor();
    static QColor groupHaloColor();

private:
    const Inputs &m_in;
};
