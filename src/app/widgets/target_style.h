#pragma once

#include "models/app_settings.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The four colours of a target diagram, as the settings choose them: the black of the target and
// the shot discs by value (10 and above, 9, below 9).
struct TargetStyle
{
    Q_GADGET
    QML_VALUE_TYPE(targetStyle)
    Q_PROPERTY(QColor targetFill MEMBER targetFill)
    Q_PROPERTY(QColor shotColor10 MEMBER shotColor10)
    Q_PROPERTY(QColor shotColor9 MEMBER shotColor9)
    Q_PROPERTY(QColor shotColor8 MEMBER shotColor8)

public:
    QColor targetFill;
    QColor shotColor10;
    QColor shotColor9;
    QColor shotColor8;

    // The colours of the settings (ARGB numbers).
    static TargetStyle of(const AppSettings &settings);

    friend bool operator==(const TargetStyle &, const TargetStyle &) = default;
};
