#pragma once

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

// One photo from the rear camera for the manual entry, written as JPEG (quality 85) into the
// attachments folder. Without a camera it is unavailable and start() fails at once; the capture
// session is built only when a camera starts, so the media backend builds no pipeline before.
class PhotoCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY readyChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY readyChanged)

public:
    explicit PhotoCapture(QObject *parent = nullptr);
    ~PhotoCapture() override;

    bool available() const;
    bool ready() const;
    QObject *videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject *output);
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void capture();

Q_SIGNALS:
    void readyChanged();
    void captured(const QUrl &file);
    void failed(const QString &reason);

private:
    void store(const QImage &image);

    QString m_folder;
    QPointer<QObject> m_videoOutput;
    std::unique_ptr<QMediaCaptureSession> m_session; // from the first start on
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_imageCapture;
};
