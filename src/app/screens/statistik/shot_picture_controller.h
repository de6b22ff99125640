#pragma once

#include "screen_controller.h"
#include "services/shot_picture.h"
#include "target_style.h"

#include <QCoroTask>
#include <QImage>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// State of the "Trefferbild" tab: every positioned shot of the filtered results on one target per
// target type (ShotPicture), for the most recent 5, 10 or 20 results or all of them.
//
// The UI thread only hands over the filtered list and swaps in a finished picture. The positions
// of the results not read yet come from the database worker in one read; the picture and its
// coloured raster are made on a pool thread. Positions already read are kept until the list
// changes, so a filter or another "letzte N" only aggregates again. While a picture is made the
// last one stays shown; requests that arrive meanwhile are folded into one more run, and only the
// picture of the newest request is shown.
class ShotPictureController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    // 5, 10, 20 or ShotPicture::allResults (0).
    Q_PROPERTY(int last READ last WRITE setLast NOTIFY lastChanged)
    // A picture is being made (the last one, if any, is still shown).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // A picture exists: until the first one is made the tab shows that it is working.
    Q_PROPERTY(bool ready READ ready NOTIFY pictureChanged)
    // No filtered results at all.
    Q_PROPERTY(bool empty READ empty NOTIFY pictureChanged)
    // One entry per target: {targetType, title, counts, offset, figures}.
    Q_PROPERTY(QVariantList targets READ targets NOTIFY pictureChanged)
    Q_PROPERTY(TargetStyle targetStyle READ targetStyle NOTIFY targetStyleChanged)

public:
    // A finished picture with the coloured raster of each target.
    struct Shown
    {
        ShotPicture picture;
        QList<QImage> images;
        qsizetype results = 0; // filtered results it was made of
    };

    explicit ShotPictureController(QObject *parent = nullptr);
    ~ShotPictureController() override;

    int last() const { return m_last; }
    void setLast(int last);
    bool busy() const { return m_running; }
    bool ready() const { return bool(m_shown); }
    bool empty() const { return m_shown && m_shown->results == 0; }
    QVariantList targets() const;
    TargetStyle targetStyle() const;

    std::shared_ptr<const Shown> shown() const { return m_shown; }
    // How many pictures were shown and how many reads of positions were given to the worker.
    quint64 pictures() const { return m_pictures; }
    quint64 positionReads() const { return m_positionReads; }

    // The raster of a target type: its ring 1 fills the square, the pellet as the diagrams draw it.
    static ShotPicture::Canvas canvasOf(const QString &targetType);
    // The density as a picture: more shots read warmer (from cyan over yellow to red), on a log
    // scale so that single shots stay visible beside a dense centre; empty pixels are transparent.
    static QImage densityImage(const ShotPicture::Density &density);

Q_SIGNALS:
    void lastChanged();
    void busyChanged();
    void pictureChanged();
    void targetStyleChanged();

protected:
    void refresh(Inputs changed) override;

private:
    void request();
    QCoro::Task<void> run();

    int m_last = ShotPicture::allResults;
    std::shared_ptr<const Shown> m_shown;
    // Positions of every result read so far (an empty list for one without); dropped with the list.
    ShotPositions m_positions;
    quint64 m_listGeneration = 0;
    quint64 m_requested = 0; // requests so far; a run serves the newest
    bool m_running = false;
    quint64 m_pictures = 0;
    quint64 m_positionReads = 0;
};
