/*
 * Owns the camera of the QR screen and passes its frames to the decoder. When the system reports a
 * camera, it builds a capture session, prefers the rear camera and follows the active flag by
 * starting and stopping it. The decoder reads from the sink of whatever video output the screen
 * sets. Switching cameras replaces the camera inside the same session.
 */
#include "camera_scanner.h"

#include <QMediaDevices>

CameraScanner::CameraScanner(QObject *parent)
    : QObject(parent)
    , m_available(camerasPresent())
{
    // Found codes are passed on unchanged, also when there is no camera and nothing is decoded.
    connect(&m_decoder, &QrFrameDecoder::detected, this, &CameraScanner::detected);
    if (!m_available)
        return;
    m_session = std::make_unique<QMediaCaptureSession>();
    // The rear camera when there is one, as a phone scans; else the system's default.
    QCameraDevice chosen = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
        if (device.position() == QCameraDevice::BackFace) {
            chosen = device;
            break;
        }
    }
    useCamera(chosen);
}

CameraScanner::~CameraScanner()
{
    // The decoder stops listening to the sink before the camera is stopped.
    m_decoder.setSink(nullptr);
    if (m_camera)
        m_camera->stop();
}

bool CameraScanner::camerasPresent()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

void CameraScanner::useCamera(const QCameraDevice &device)
{
    // A failing camera sets its error text; the text stays until another error replaces it.
    auto next = std::make_unique<QCamera>(device);
    connect(next.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        m_errorText = text;
        Q_EMIT stateChanged();
    });
    // The session lets go of the old camera before it is deleted.
    m_session->setCamera(next.get());
    m_camera = std::move(next);
    // The flag goes back to off together with the camera it described.
    m_torchOn = false;
    // A new camera only runs while the screen is active.
    if (m_active)
        m_camera->start();
}

void CameraScanner::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (m_camera) {
        if (active)
            m_camera->start();
        else
            m_camera->stop();
    }
    Q_EMIT stateChanged();
}

void CameraScanner::setVideoOutput(QObject *output)
{
    if (m_videoOutput == output)
        return;
    m_videoOutput = output;
    if (m_session) {
        m_session->setVideoOutput(output);
        // The decoder follows the sink of the new output; without a session there is nothing to
        // follow.
        m_decoder.setSink(m_session->videoSink());
    }
    Q_EMIT stateChanged();
}

void CameraScanner::switchCamera()
{
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (!m_camera || devices.size() < 2)
        return;
    // With three cameras and the current one at index 2, the next is (2 + 1) % 3 = 0; a camera not
    // in the list gives -1 and so also the first.
    const qsizetype current = devices.indexOf(m_camera->cameraDevice());
    useCamera(devices.at((current + 1) % devices.size()));
    Q_EMIT stateChanged();
}

void CameraScanner::toggleTorch()
{
    // Without torch support the tap changes nothing, and the flag stays false.
    if (!m_camera || !m_camera->isTorchModeSupported(QCamera::TorchOn))
        return;
    m_torchOn = !m_torchOn;
    m_camera->setTorchMode(m_torchOn ? QCamera::TorchOn : QCamera::TorchOff);
    Q_EMIT stateChanged();
}
