/*
 * Feeds video frames to the QR reader on the thread pool and forwards found codes. The busy flag
 * lets one frame through at a time; the watcher's finished signal clears it and emits the codes.
 */
#include "qr_frame_decoder.h"

#include "qr_code_reader.h"

#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

QrFrameDecoder::QrFrameDecoder(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<QStringList>::finished, this, [this] {
        // Cleared before the signal, so the next frame is accepted even if a slot takes long.
        m_busy = false;
        const QStringList codes = m_watcher.result();
        if (!codes.isEmpty())
            Q_EMIT detected(codes);
    });
}

QrFrameDecoder::~QrFrameDecoder()
{
    // A frame still in work finishes in the pool; its result is no longer wanted.
    m_watcher.disconnect();
}

void QrFrameDecoder::setSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    // Drops the connection to the old sink so its frames stop arriving.
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_sink = sink;
    if (m_sink)
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &QrFrameDecoder::decode);
}

void QrFrameDecoder::decode(const QVideoFrame &frame)
{
    if (m_busy || !frame.isValid())
        return;
    m_busy = true;
    // The frame is copied into the task and converted to an image there, off the user-interface
    // thread.
    m_watcher.setFuture(QtConcurrent::run([frame]() mutable { return QrCodeReader::read(frame.toImage()); }));
}
