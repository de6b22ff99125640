#pragma once

#include <QObject>
#include <QQmlIncubationController>

// Creates the QML objects that are made asynchronously (a screen or a result's page being built)
// in short slices, each in a turn of its own, so that the window draws, takes input and runs its
// timers between them. Qt's own controller for a window drawn on its own thread (the software
// renderer's) creates for twice a third of a frame in one go, which with the next frame makes
// more than a frame's pause. Set on the engine before it creates any window.
class IncubationPacer : public QObject, public QQmlIncubationController
{
public:
    static constexpr int sliceMs = 4;

    explicit IncubationPacer(QObject *parent = nullptr);

protected:
    void incubatingObjectCountChanged(int count) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void schedule();

    int m_timer = 0;
};
