#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVideoFrame>

class QVideoSink;

// Reads QR codes in the frames of a video sink off the user-interface thread. At most one frame is
// in work; frames that arrive meanwhile are dropped, so a slow reader never piles up frames.
class QrFrameDecoder : public QObject
{
    Q_OBJECT

public:
    explicit QrFrameDecoder(QObject *parent = nullptr);
    ~QrFrameDecoder() override;

    void setSink(QVideoSink *sink);
    bool busy() const { return m_busy; }
    // One frame as the sink would hand it; dropped while another is in work.
    void decode(const QVideoFrame &frame);

Q_SIGNALS:
    // The texts of the codes found in one frame (never empty).
    void detected(const QStringList &codes);

private:
    QPointer<QVideoSink> m_sink;
    QFutureWatcher<QStringList> m_watcher;
    bool m_busy = false;
};
