/*
 * Drives the camera for photo attachments. start chooses the first back-facing camera, or else the
 * default one, and creates a camera and an image capture. It connects their errors to failed and
 * each captured image to store, then attaches both to a capture session. The session is created
 * once and keeps the video output from setVideoOutput across restarts. capture does nothing until
 * the image capture reports ready, and store writes the image as a JPEG into the folder and emits
 * captured with its file URL. stop detaches and destroys the camera and the capture, and the
 * destructor calls it.
 */
#include "photo_capture.h"

#include "platform/app_paths.h"
#include "platform/sheet_download.h"

#include <QDateTime>
#include <QDir>
#include <QImageWriter>
#include <QMediaDevices>

PhotoCapture::PhotoCapture(QObject *parent)
    : QObject(parent)
    , m_folder(AppPaths::attachmentsDirectory())
{
}

PhotoCapture::~PhotoCapture()
{
    stop();
}

bool PhotoCapture::available() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

bool PhotoCapture::ready() const
{
    return m_imageCapture && m_imageCapture->isReadyForCapture();
}

void PhotoCapture::setVideoOutput(QObject *output)
{
    m_videoOutput = output;
    if (m_session)
        m_session->setVideoOutput(output);
    Q_EMIT readyChanged();
}

void PhotoCapture::setFolder(const QString &folder)
{
    m_folder = folder;
    Q_EMIT readyChanged();
}

void PhotoCapture::start()
{
    // This check comes before the running check, so without a camera every start reports "Keine
    // Kamera".
    if (!available()) {
        Q_EMIT failed(QStringLiteral("Keine Kamera"));
        return;
    }
    // A start while the camera is already running does nothing.
    if (m_camera)
        return;
    QCameraDevice chosen = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
        if (device.position() == QCameraDevice::BackFace) {
            chosen = device;
            break;
        }
    }
    m_camera = std::make_unique<QCamera>(chosen);
    m_imageCapture = std::make_unique<QImageCapture>();
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString &text) { Q_EMIT failed(text); });
    connect(m_imageCapture.get(), &QImageCapture::readyForCaptureChanged, this, &PhotoCapture::readyChanged);
    connect(m_imageCapture.get(), &QImageCapture::imageCaptured, this,
            [this](int, const QImage &image) { store(image); });
    connect(m_imageCapture.get(), &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &text) { Q_EMIT failed(text); });
    // The session is made only once; the output given to setVideoOutput before the first start is
    // applied here.
    if (!m_session) {
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setVideoOutput(m_videoOutput);
    }
    m_session->setCamera(m_camera.get());
    m_session->setImageCapture(m_imageCapture.get());
    m_camera->start();
}

void PhotoCapture::stop()
{
    if (!m_camera)
        return;
    m_camera->stop();
    // The session lets go of the capture and the camera before they are destroyed, so it holds no
    // pointer to a deleted object.
    m_session->setImageCapture(nullptr);
    m_session->setCamera(nullptr);
    m_imageCapture.reset();
    m_camera.reset();
    Q_EMIT readyChanged();
}

void PhotoCapture::capture()
{
    if (ready())
        m_imageCapture->capture();
}

void PhotoCapture::store(const QImage &image)
{
    // The photo is kept where attachments last, never over an earlier file.
    if (!QDir().mkpath(m_folder)) {
        Q_EMIT failed(QStringLiteral("Der Ordner für Anhänge kann nicht angelegt werden"));
        return;
    }
    // The name carries the capture time down to the second; freePath is given the folder and this
    // name to produce the path.
    const QString name = QStringLiteral("foto_%1.jpg")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const QString path = SheetDownload::freePath(m_folder, name);
    QImageWriter writer(path, "jpg");
    // This is the JPEG quality on Qt's scale of 0 to 100.
    writer.setQuality(85);
    if (!writer.write(image)) {
        Q_EMIT failed(writer.errorString());
        return;
    }
    // The URL is a local file URL, the form that setAttachment turns back into a path.
    Q_EMIT captured(QUrl::fromLocalFile(path));
}
