#pragma once

#include "services/group_analysis.h"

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

    friend bool operator==(const TargetGroup &, const TargetGroup &) = default;
};
