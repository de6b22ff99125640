#pragma once

#include "models/date_time_value.h"

#include <QList>
#include <QString>
#include <optional>

// One shot as read from a result sheet: the value as printed (ring01), truncated toward zero
// (ring), its position from the drawing when one was found, and whether the sheet marks it as an
// inner ten (a "*" after the value).
struct MeytonShot
{
    double ring = 0;
    double ring01 = 0;
    std::optional<double> x;
    std::optional<double> y;
    bool innerZehner = false;
};

// One series of a result sheet; the first printed total is in the sheet's own scoring.
struct MeytonSerie
{
    qint64 number = 0;
    double totalRing = 0;
    double totalRing01 = 0;
    QList<MeytonShot> shots; // at most ten, in text order
};

// Everything a result sheet yields. Missing pieces keep the defaults below: empty texts, zero
// totals, no best Teiler, document id 0.
struct MeytonParseResult
{
    qint64 scheibenId = 0;
    QString discipline;
    QString shooterClass;
    QString shooterName;
    DateTimeValue date;
    double totalRing = 0;
    double totalRing01 = 0;
    qint64 innerZehner = 0;
    std::optional<double> bestTeiler;
    QList<MeytonSerie> serien;
    QString targetType = QStringLiteral("unknown"); // "lg", "lp" or "unknown"
    QString scoringFormat = QStringLiteral("ring");  // "zehntel" or "ring"
    // The sheet has shots but its drawing could not be read (a failure of the vector parser, for
    // example streams encrypted with an owner password): every shot is without position, and the
    // import says so.
    bool positionsUnreadable = false;

    bool isZehntel() const { return scoringFormat == QLatin1String("zehntel"); }
    // Whether the sheet marks its inner tens at all (any shot with a "*"). Only then does an
    // unmarked shot say "no inner ten"; a sheet without any mark says nothing about its shots.
    bool marksInnerZehner() const
    {
        for (const MeytonSerie &serie : serien)
            for (const MeytonShot &shot : serie.shots)
                if (shot.innerZehner)
                    return true;
        return false;
    }
};
