#include "qml_warning_recorder.h"

namespace {

QmlWarningRecorder *active = nullptr; // the handler is process-wide; one recorder at a time

} // namespace

bool QmlWarningRecorder::isKnownNoise(const QString &message)
{
    // The test environment's own note about a missing runtime folder is no fault of a screen.
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return true;
    // Qt Pdf 6.4 calls deleteLater() on a null pointer the first time a PdfDocument gets its
    // source (QQuickPdfDocument::setSource); harmless, and fixed in later Qt versions.
    if (message == QLatin1String("QCoreApplication::postEvent: Unexpected null receiver"))
        return true;
    // Qt 6.4 names its count of objects still in creation when an engine ends: a test that ends the
    // engine while a page is built in the background (the result beside the list) drops that build,
    // and the count can stay above zero after such drops with nothing left building.
    if (message.contains(QLatin1String("items in the process of being created at engine destruction"))
        || message.contains(QStringLiteral("Elemente in der Erstellung")))
        return true;
    // Qt 6.4's list views build the rows just outside the visible area in the background; when the
    // model is reset meanwhile, the view cancels that build by its index in the old model, which
    // the new, shorter one no longer has. Qt's own book-keeping, whatever the screen does.
    if (message.startsWith(QLatin1String("DelegateModel::cancel: index out range")))
        return true;
    // The offscreen platform of the tests says so for widget windows (Qt's own file dialog):
    // propagateSizeHints(), raise(); the desktop's platforms support them.
    if (message.startsWith(QLatin1String("This plugin does not support ")))
        return true;
    // Qt 6.4's animation timer, when a test closes a window while one of its animations still runs:
    // the window's animation driver is removed first, and the animation's later stop reports the
    // driver as not running. The tests close windows between cases; the application never does.
    return message == QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running");
}

QmlWarningRecorder::QmlWarningRecorder()
{
    active = this;
    m_previous = qInstallMessageHandler(&QmlWarningRecorder::handle);
}

QmlWarningRecorder::~QmlWarningRecorder()
{
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

void QmlWarningRecorder::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (active && type != QtDebugMsg && type != QtInfoMsg && !isKnownNoise(message))
        active->m_warnings.append(message);
    if (active && active->m_previous)
        active->m_previous(type, context, message);
}
