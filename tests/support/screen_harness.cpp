/*
 * Drives a QML engine for screen tests. The constructor registers the provider. show or
 * showMainWindow loads one root window, and showLoaded sizes, exposes and activates it. After
 * that, push, top and notices work through that window's QML functions and properties, so they
 * dereference m_window and need a successful show first. The recorder is declared before the
 * engine, so it is destroyed after it and still catches teardown warnings. close drops the window
 * pointer, destroys the engine and hands back everything recorded.
 */
#include "screen_harness.h"

#include "app_setup.h"

#include <QTest>

namespace TestSupport {

namespace {

// A small window with the openPage/showNotice/hideNotice functions and the stack alias the harness
// calls; showNotice only appends "kind:text" to notices, and hideNotice does nothing.
const char *const windowQml = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    visible: true
    property var notices: []
    function openPage(url, properties) { return stack.push(url, properties || {}) }
    function showNotice(text, kind, durationMs) { notices.push(kind + ":" + text) }
    function hideNotice() {}
    property alias stack: stack
    StackView { id: stack; anchors.fill: parent }
}
)";

} // namespace

ScreenHarness::ScreenHarness(AppProvider &provider, QSize size)
    : m_engine(std::make_unique<QQmlApplicationEngine>())
    , m_size(size)
{
    AppSetup::registerProvider(*m_engine, &provider);
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

ScreenHarness::~ScreenHarness()
{
    // The reset runs the engine's teardown in the destructor body, before any member is destroyed.
    m_engine.reset(); // while the recorder still listens
}

bool ScreenHarness::show()
{
    m_engine->loadData(windowQml);
    return showLoaded();
}

bool ScreenHarness::showMainWindow()
{
    AppSetup::loadMainWindow(*m_engine);
    return showLoaded();
}

bool ScreenHarness::showLoaded()
{
    // A failed load leaves no root object, and several roots are refused too.
    if (m_engine->rootObjects().size() != 1)
        return false;
    // The cast yields null when the root is not a window, such as a plain Item.
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (!m_window)
        return false;
    m_window->resize(m_size);
    if (!QTest::qWaitForWindowExposed(m_window))
        return false;
    // Keys reach the active window only; no window manager under Xvfb activates it.
    m_window->requestActivate();
    return QTest::qWaitForWindowActive(m_window);
}

QStringList ScreenHarness::close()
{
    // Cleared first, so window() no longer returns a pointer into the window the engine is about
    // to destroy.
    m_window = nullptr;
    m_engine.reset();
    // Read after the reset, so warnings raised while the engine is torn down are included.
    return m_recorder.warnings();
}

QQuickItem *ScreenHarness::push(const QString &url, const QVariantMap &properties)
{
    QVariant page;
    // openPage returns the StackView push result as a var; when it holds no item, value() below
    // gives nullptr.
    QMetaObject::invokeMethod(m_window, "openPage", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, url),
                              Q_ARG(QVariant, properties));
    return page.value<QQuickItem *>();
}

QQuickItem *ScreenHarness::top() const
{
    // Goes through the window's stack alias to StackView.currentItem, which is null while the
    // stack is empty.
    return m_window->property("stack").value<QObject *>()->property("currentItem").value<QQuickItem *>();
}

QStringList ScreenHarness::notices() const
{
    return m_window->property("notices").toStringList();
}

} // namespace TestSupport
