#pragma once

#include "date_time_value.h"
#include "record_map.h"

#include <QString>
#include <optional>

// One stored result: the target card of one competition or training.
struct Scheibe
{
    std::optional<qint64> id;
    qint64 scheibenId = 0;
    QString shooterName;
    QString discipline;
    QString shooterClass;
    DateTimeValue date;
    double totalRing = 0;
    double totalRing01 = 0;
    qint64 innerZehner = 0;
    std::optional<double> bestTeiler;
    qint64 seriesCount = 0;
    std::optional<QString> pdfPath;
    QString targetType = QStringLiteral("unknown");
    QString scoringFormat = QStringLiteral("ring");

    // Columns in table order; "id" only when present, "bestTeiler" and "pdfPath" always (null when
    // absent).
    RecordMap toMap() const;
    // Throws RecordFormatError on a missing key or a value of the wrong kind.
    static Scheibe fromMap(const RecordMap &map);

    bool isZehntel() const { return scoringFormat == QLatin1String("zehntel"); }
};

// The compact form a long list keeps a result in.
#include "scheibe_row.h"
