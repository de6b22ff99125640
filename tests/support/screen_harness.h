#pragma once

#include "qml_warning_recorder.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QVariantMap>
#include <memory>

class AppProvider;

namespace TestSupport {

// A window like the main one for the tests of a screen: pages pushed with openPage, the notices
// collected, and every QML warning recorded from construction on.
class ScreenHarness
{
public:
    explicit ScreenHarness(AppProvider &provider, QSize size = QSize(480, 800));
    ~ScreenHarness();

    // Loads the window and waits until it is shown and active; false when it did not load or show.
    bool show();
    // Loads the application's own main window instead, as it starts, and waits likewise.
    bool showMainWindow();

    QQuickWindow *window() const { return m_window; }
    // Pushes the page at url with the given properties; the page, or nullptr.
    QQuickItem *push(const QString &url, const QVariantMap &properties = {});
    QQuickItem *top() const;
    // "kind:text" of each notice shown so far.
    QStringList notices() const;
    const QStringList &warnings() const { return m_recorder.warnings(); }
    // Closes the window and destroys its engine; every warning recorded until then, those of the
    // teardown included.
    QStringList close();

private:
    // Takes the one root window the engine loaded, sizes and shows it.
    bool showLoaded();

    QmlWarningRecorder m_recorder;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QSize m_size;
};

} // namespace TestSupport
