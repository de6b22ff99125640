/*
 * Derives pane and column widths for the screens; only the window width is stored, and every other
 * value comes from it or from the room passed in.
 */
#include "adaptive_layout.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

AdaptiveLayout::AdaptiveLayout(QObject *parent)
    : QObject(parent)
{
}

void AdaptiveLayout::setWindowWidth(qreal width)
{
    // Adding 1 keeps qFuzzyCompare usable near zero, where it would otherwise call only equal
    // zeros equal.
    if (qFuzzyCompare(width + 1, m_windowWidth + 1))
        return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

qreal AdaptiveLayout::listPaneWidthFor(qreal windowWidth)
{
    // For example, a 1000-wide window gives 360, raised to 420; a 1600-wide one gives 576, capped
    // at 520.
    return std::clamp(windowWidth * 0.36, minListPane, maxListPane);
}

qreal AdaptiveLayout::columnWidth(qreal available) const
{
    const qreal room = std::max<qreal>(0, available);
    return wide() ? std::min(room, maxColumn) : room;
}

qreal AdaptiveLayout::infoColumnWidth(qreal available)
{
    return std::clamp(available * 0.4, minInfoColumn, maxInfoColumn);
}

qreal AdaptiveLayout::squareSide(qreal availableWidth, qreal availableHeight)
{
    // Whole pixels: a layout rounds the width it hands out, and the square must stay square.
    return std::max<qreal>(0, std::floor(std::min(availableWidth, availableHeight)));
}
