#pragma once

#include <QObject>
#include <QQuickItem>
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

// A real left click in the middle of item, as a user makes it, once the window has drawn the layout
// that the last change started (so the item is where the user sees it).
inline void clickItem(QQuickWindow *window, QQuickItem *item)
{
    QVERIFY(item);
    QVERIFY(waitForFrame(window));
    QVERIFY2(item->isVisible(), qPrintable(item->objectName()));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// Types ASCII text into the window's focused item, key by key.
inline void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace TestSupport
