#pragma once

#include "target_painter.h"
#include "target_group.h"
#include "target_style.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QTransform>
#include <QtQml/qqmlregistration.h>

// A true-to-scale 10 m target with the shots of a result, in a pan-and-zoom view. The view zooms
// itself so that the shots fill most of it whenever it is shown, resized or given other shots;
// the user can then pan and zoom (scale 0.5 to 50). The transformation is applied while drawing,
// so the drawing stays sharp at any zoom.
// The drawing is made into a picture on a pool thread (a full-size target costs the painter about
// a frame), from a copy of the inputs and view taken once the frame's changes are in. Until it is
// ready the window shows the last picture, moved and scaled to the current view, so a pan or zoom
// answers at once and a new result replaces the previous one without a blank frame. The picture
// goes to the window as it is (a texture, not painted again on the window's thread). Changes that
// arrive while a picture is being made are folded into one more picture of the newest state.
class TargetDiagram : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString targetType READ targetType WRITE setTargetType NOTIFY inputsChanged)
    Q_PROPERTY(QList<Treffer> treffer READ treffer WRITE setTreffer NOTIFY inputsChanged)
    Q_PROPERTY(QHash<qint64, qint64> shotNumbers READ shotNumbers WRITE setShotNumbers NOTIFY inputsChanged)
    Q_PROPERTY(TargetStyle targetStyle READ targetStyle WRITE setTargetStyle NOTIFY inputsChanged)
    // The group of the shown shots, drawn over them while showGroup is on.
    Q_PROPERTY(TargetGroup group READ group WRITE setGroup NOTIFY inputsChanged)
    Q_PROPERTY(bool showGroup READ showGroup WRITE setShowGroup NOTIFY inputsChanged)
    Q_PROPERTY(double viewScale READ viewScale NOTIFY viewChanged)

public:
    static constexpr double minScale = 0.5;
    static constexpr double maxScale = 50.0;

    explicit TargetDiagram(QQuickItem *parent = nullptr);

    QString targetType() const { return m_targetType; }
    void setTargetType(const QString &type);
    QList<Treffer> treffer() const { return m_inputs.shots; }
    void setTreffer(const QList<Treffer> &shots);
    QHash<qint64, qint64> shotNumbers() const { return m_inputs.shotNumbers; }
    void setShotNumbers(const QHash<qint64, qint64> &numbers);
    TargetStyle targetStyle() const;
    void setTargetStyle(const TargetStyle &style);
    TargetGroup group() const { return TargetGroup{m_inputs.group}; }
    void setGroup(const TargetGroup &group);
    bool showGroup() const { return m_inputs.showGroup; }
    void setShowGroup(bool show);
    // Whether the group is drawn: asked for, and there is one.
    bool drawsGroup() const { return m_inputs.showGroup && !m_inputs.group.isEmpty(); }

    // Maps canvas coordinates to view coordinates.
    QTransform viewTransform() const { return m_view; }
    double viewScale() const { return m_view.m11(); }

    // User pan and zoom, in view coordinates.
    Q_INVOKABLE void panBy(double dx, double dy);
    Q_INVOKABLE void zoomAt(double factor, double x, double y);
    // Replaces any user pan and zoom by the zoom that fits the shots.
    Q_INVOKABLE void applyAutoZoom();

    // Draws the target as it stands now (inputs and view) on a canvas of the item's size at the
    // painter's origin: what each picture is made of.
    void paintCurrent(QPainter &painter) const;
    // Pictures shown so far, and whether a newer one is being made or waits to be.
    quint64 pictures() const { return m_pictures; }
    bool busy() const { return m_drawing || m_wantPicture; }

Q_SIGNALS:
    void inputsChanged();
    void viewChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    struct Picture
    {
        QImage image;
        QTransform view; // the view it was drawn in
    };
    static Picture drawPicture(const TargetPainter::Inputs &inputs, const QTransform &view, QSizeF size,
                               qreal pixelRatio);
    // The target in the view on a square canvas of the given side at the painter's origin.
    static void drawTarget(QPainter &painter, const TargetPainter::Inputs &inputs, const QTransform &view,
                           double side);

    void scheduleAutoZoom();
    void setView(const QTransform &view);
    void requestPicture();
    void startPicture();

    QString m_targetType;
    TargetPainter::Inputs m_inputs;
    QTransform m_view;
    double m_laidOutWidth = 0;
    bool m_autoZoomPending = false;
    bool m_paintWhenShown = false;
    Picture m_picture;
    bool m_wantPicture = false; // inputs or view changed since the last picture was started
    bool m_drawing = false;     // a picture is being made
    quint64 m_pictures = 0;
    quint64 m_nodePicture = 0; // the picture the scene graph's texture was made from
};
