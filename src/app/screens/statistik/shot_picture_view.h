#pragma once

#include "shot_picture_controller.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// One target of the "Trefferbild": the target of its type as the diagrams draw it, the shots as
// the controller's finished raster over it, and the combined group (mean point of impact as a
// cross, the mean-radius circle about it, the covering circle) on top. Painting costs the same for
// ten shots as for four million. It shows the controller's current picture and repaints when it
// is replaced; until there is one it shows the bare target.
class ShotPictureView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ShotPictureController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)

public:
    explicit ShotPictureView(QQuickItem *parent = nullptr);

    ShotPictureController *controller() const { return m_controller; }
    void setController(ShotPictureController *controller);
    int index() const { return m_index; }
    void setIndex(int index);
    // How often the view was painted.
    quint64 paints() const { return m_paints; }

    // The colour of the group marks: apart from the target's black and white and from the raster.
    static QColor groupColor();

    void paint(QPainter *painter) override;
    // The drawing of target `index` of a picture (none: the bare air-rifle target) on a square
    // canvas of the given side at the painter's origin.
    static void paintPicture(QPainter &painter, double side, const ShotPictureController::Shown *shown, int index,
                             const TargetStyle &style);

Q_SIGNALS:
    void controllerChanged();
    void indexChanged();

private:
    QPointer<ShotPictureController> m_controller;
    QMetaObject::Connection m_pictureConnection;
    QMetaObject::Connection m_styleConnection;
    int m_index = 0;
    quint64 m_paints = 0;
};
