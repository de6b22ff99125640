#pragma once

#include "services/group_analysis.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The group a target diagram can draw over its shots: the figures a controller computed for the
// shots it shows. An empty group (no shot with a position) draws nothing.
struct TargetGroup
{
    Q_GADGET
    QML_VALUE_TYPE(targetGroup)
    // Shots with a position that the figures cover; 0 when there is no group to draw.
    Q_PROPERTY(int shots READ shots)

public:
    GroupFigures figures;

    int shots() const { return int(figures.shots); }

    // The colours of the drawn group: a light core line inside a dark halo. Every background has
    // a WCAG contrast of at least 3:1 to one of the two, so the lines read on any target fill and
    // shot colour the settings allow, on the white rings and on the black alike.
    static QColor lineColor();
    static QColor haloColor();

    friend bool operator==(const TargetGroup &, const TargetGroup &) = default;
};
