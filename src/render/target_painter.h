#pragma once

#include "target_geometry.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSizeF>

class QPainter;

// Draws one target with its shots onto a square canvas: the rings, the black aiming mark, the ring
// numbers, and every positioned shot as a pellet-sized disc with its number.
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
    };

    explicit TargetPainter(const Inputs &inputs) : m_in(inputs) {}

    void paint(QPainter &painter, const QSizeF &size) const;

private:
    const Inputs &m_in;
};
