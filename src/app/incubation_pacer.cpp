/*
 * Runs asynchronous QML creation in slices of sliceMs (4 ms), each started by a zero-interval
 * timer so that queued events run between slices.
 */
#include "incubation_pacer.h"

#include <QTimerEvent>

IncubationPacer::IncubationPacer(QObject *parent)
    : QObject(parent)
{
}

void IncubationPacer::incubatingObjectCountChanged(int count)
{
    if (count > 0)
        schedule();
}

void IncubationPacer::schedule()
{
    // Only one timer is pending at a time; m_timer is 0 when none is.
    if (m_timer == 0)
        m_timer = startTimer(0);
}

void IncubationPacer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return QObject::timerEvent(event);
    killTimer(m_timer);
    m_timer = 0;
    incubateFor(sliceMs);
    if (incubatingObjectCount() > 0)
        schedule(); // the next slice after what waits: a frame, input, timers
}
