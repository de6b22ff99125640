#pragma once

#include "qr_frame_decoder.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The camera of the QR screen: a capture session that feeds the screen's video output and the
// frame decoder. Without any camera (many desktops) it stays unavailable and builds no session:
// the media backend would assemble a video pipeline for nothing.
class CameraScanner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY stateChanged)
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY stateChanged)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    explicit CameraScanner(QObject *parent = nullptr);
    ~CameraScanner() override;

    // Whether the system reports any camera.
    static bool camerasPresent();

    bool available() const { return m_available; }
    bool active() const { return m_active; }
    void setActive(bool active);
    QObject *videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject *output);
    bool torchOn() const { return m_torchOn; }
    QString errorText() const { return m_errorText; }

    // The other camera (rear and front, or the next one on a desktop).
    Q_INVOKABLE void switchCamera();
    Q_INVOKABLE void toggleTorch();

Q_SIGNALS:
    void stateChanged();
    void detected(const QStringList &codes);

private:
    void useCamera(const QCameraDevice &device);

    bool m_available = false;
    bool m_active = true;
    bool m_torchOn = false;
    QString m_errorText;
    QPointer<QObject> m_videoOutput;
    std::unique_ptr<QMediaCaptureSession> m_session; // only with a camera
    std::unique_ptr<QCamera> m_camera;
    QrFrameDecoder m_decoder;
};
