#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QBarSet;

// The bars of a month chart, drawn over the chart's plot area in place of the chart's own bars:
// one bar per value of the bar set, as the chart would place it (category i centred at i + 0.5
// of n, `barWidth` of its width, from 0 up to `maximum` at the top), with the outline of half a
// pixel the chart draws around each. Hundreds of months cost one picture made in one pass over
// its pixels, where the chart paints every bar as a shape of its own (and, on the window's
// thread, hands each tall one to the painter's thread pool and waits). Draws again when the set,
// the range, the width or the size change.
class MonthBarsView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *barSet READ barSet WRITE setBarSet NOTIFY barSetChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY barWidthChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit MonthBarsView(QQuickItem *parent = nullptr);

    QObject *barSet() const;
    void setBarSet(QObject *set);
    double maximum() const { return m_maximum; }
    void setMaximum(double maximum);
    double barWidth() const { return m_barWidth; }
    void setBarWidth(double width);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // How often the bars were drawn.
    quint64 draws() const { return m_draws; }

    // The bars of `values` on a transparent picture of `size` pixels, `scale` pixels to a unit of
    // the plot (the screen's device pixel ratio).
    static QImage drawBars(QSize size, double scale, const QList<qreal> &values, double maximum, double barWidth,
                           const QColor &color);

Q_SIGNALS:
    void barSetChanged();
    void maximumChanged();
    void barWidthChanged();
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void redraw();

    QPointer<QBarSet> m_set;
    QList<QMetaObject::Connection> m_setConnections;
    double m_maximum = 1;
    double m_barWidth = 0.5;
    QColor m_color = Qt::black;
    bool m_dirty = true;
    quint64 m_draws = 0;
};
