#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The hidden line and scatter series of a chart, drawn over the chart's plot area in place of the
// chart's own drawing of them (the chart keeps them, hidden, with its axes): lines in their colour
// and width, segment by segment, with a dot on each point where the series shows its points;
// scatter points as discs in their colour with their border. The chart draws its whole scene
// again on the window's thread for each change, and a long line costs many frames there (Qt's
// painter hands the pixels of each tall segment to the global thread pool and waits for them);
// here the hidden series are copied when redraw() is called and drawn into a picture on a pool
// thread. The series the chart shows stay the chart's. The last picture stays shown (stretched to
// a new size) until the next is ready, and calls that arrive meanwhile are folded into one more
// drawing of the newest state.
class ChartSeriesView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The ChartView whose series are drawn.
    Q_PROPERTY(QQuickItem *chart READ chart WRITE setChart NOTIFY chartChanged)
    // The axes whose ranges span the plot area (a value or category axis each).
    Q_PROPERTY(QObject *axisX READ axisX WRITE setAxisX NOTIFY axisXChanged)
    Q_PROPERTY(QObject *axisY READ axisY WRITE setAxisY NOTIFY axisYChanged)
    // A picture of the newest state is being made.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // What one series draws.
    struct Series
    {
        bool line = true; // else scatter
        QColor color;
        QColor borderColor;
        double width = 2;      // of the line
        double markerSize = 0; // of a scatter point
        bool pointsVisible = false;
        QList<QPointF> points;
    };
    // Everything a picture is made of, copied on the window's thread.
    struct Scene
    {
        QSize pixels;
        double scale = 1; // pixels per unit of the item (device pixel ratio)
        double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
        QList<Series> series;
    };

    explicit ChartSeriesView(QQuickItem *parent = nullptr);

    QQuickItem *chart() const { return m_chart; }
    void setChart(QQuickItem *chart);
    QObject *axisX() const { return m_axisX; }
    void setAxisX(QObject *axis);
    QObject *axisY() const { return m_axisY; }
    void setAxisY(QObject *axis);
    bool busy() const { return m_running || m_pending; }
    // How many pictures were shown (an empty one too, when no series is hidden).
    quint64 draws() const { return m_draws; }

    // Takes the chart's hidden series and axis ranges as they are now and draws them off the
    // window's thread.
    Q_INVOKABLE void redraw();

    // The picture of a scene: transparent where nothing is drawn.
    static QImage drawScene(const Scene &scene);

Q_SIGNALS:
    void chartChanged();
    void axisXChanged();
    void axisYChanged();
    void busyChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    Scene scene() const;
    void start();

    QPointer<QQuickItem> m_chart;
    QPointer<QObject> m_axisX;
    QPointer<QObject> m_axisY;
    QImage m_image;
    bool m_imageChanged = false;
    bool m_running = false;
    bool m_pending = false;
    quint64 m_draws = 0;
};
