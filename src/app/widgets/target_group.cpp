#include "target_group.h"

QColor TargetGroup::lineColor()
{
    return QColor(0xFF00E5FF); // a bright cyan, far from the red, yellow and blue of the shots
}

QColor TargetGroup::haloColor()
{
    return QColor(0xFF000000);
}
