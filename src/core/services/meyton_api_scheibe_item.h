#pragma once

#include "models/date_time_value.h"

#include <QString>

// One entry of a result list of the scoring server.
struct MeytonApiScheibeItem
{
    qint64 scheibenId = 0;
    QString nachname;
    QString vorname;
    QString disziplin;
    qint64 totalRing = 0;
    DateTimeValue zeitstempel; // local time; the time of the fetch when the server sent none
    QString starterliste;

    // "Nachname Vorname"
    QString fullName() const;
};
