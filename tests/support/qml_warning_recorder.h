#pragma once

#include <QStringList>
#include <QtGlobal>

// Records every warning (and worse) printed while it lives, so that a test of a screen can fail
// on any QML warning: binding errors, type errors, missing properties, failed loads.
class QmlWarningRecorder
{
public:
    QmlWarningRecorder();
    ~QmlWarningRecorder();
    QmlWarningRecorder(const QmlWarningRecorder &) = delete;
    QmlWarningRecorder &operator=(const QmlWarningRecorder &) = delete;

    const QStringList &warnings() const { return m_warnings; }
    void clear() { m_warnings.clear(); }

    // Messages that are printed by Qt itself in normal operation and say nothing about a screen.
    static bool isKnownNoise(const QString &message);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};
