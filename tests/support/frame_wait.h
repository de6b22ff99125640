#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace TestSupport {

// Waits until the window has drawn a new frame: by then the bindings, polish and layout that the
// last change started have run (and any QML warning they cause has been printed).
inline bool waitForFrame(QQuickWindow *window, int timeoutMs = 5000)
{
    // The count is shared, not on this stack: a frame swapped on the render thread queues its call
    // before the disconnect below and may deliver it after this function has returned.
    const auto frames = std::make_shared<int>(0);
    const QMetaObject::Connection counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; }, Qt::QueuedConnection);
    window->update();
    const bool drawn = QTest::qWaitFor([&frames] { return *frames > 0; }, timeoutMs);
    QObject::disconnect(counting);
    return drawn;
}

} // namespace TestSupport
