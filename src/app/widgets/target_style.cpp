/*
 * Turns the ARGB numbers stored in the settings into the four colours of a target style.
 */
#include "target_style.h"

namespace {

QColor argb(qint64 value)
{
    return QColor::fromRgba(QRgb(quint32(value)));
}

} // namespace

TargetStyle TargetStyle::of(const AppSettings &settings)
{
    return {argb(settings.targetFillColor), argb(settings.shotColor10), argb(settings.shotColor9),
            argb(settings.shotColor8)};
}
