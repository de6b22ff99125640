#pragma once

#include "models/record_map.h"
#include "models/result_record.h"
#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"

#include <QByteArray>
#include <QList>
#include <optional>

class DatabaseHelper;

// Plausible records for tests, built in code.
namespace TestSupport {

// A plausible result with the given source id (no id, series and shots built separately).
Scheibe makeScheibe(qint64 scheibenId, const QString &date = QStringLiteral("2024-03-01T14:30:00.000"),
                    const QString &shooter = QStringLiteral("Muster, Max"),
                    const QString &discipline = QStringLiteral("LG"));
// n series of shotsPerSerie shots each, with positions when withPositions.
QList<Serie> makeSerien(int n);
QList<QList<Treffer>> makeTreffer(int n, int shotsPerSerie, bool withPositions = true);

// The record with its printed figures as a range prints them: each series' totals what its shots
// add up to, the result's totals the sum of its series, its series count the series given, and no
// more inner tens than tens.
ResultRecord addingUp(ResultRecord record);

// A result of one series of two shots, 10.1 and 9.9 (19 rings, 20.0 in tenths), whose series and
// total are printed with the given tenth total: 20.0 adds up, any other figure disagrees.
ResultRecord oneSeriesResult(qint64 scheibenId, double printedTenths,
                             const QString &date = QStringLiteral("2024-03-01T14:30:00.000"),
                             const QString &discipline = QStringLiteral("LG"));

// One shot at (x, y) in 1/100 mm with its value; ring is the whole part of ring01.
Treffer shot(std::optional<double> x, std::optional<double> y, double ring01 = 10.0, qint64 number = 1,
             std::optional<qint64> id = std::nullopt);

// Backup rows (results with their nested series and shots) without the ids the database assigns,
// for comparing what two databases hold.
RecordMap withoutIds(RecordMap rows);

// Everything the database holds as a backup's rows (BackupRows::exportRows), read on the caller's
// own connection: what a test compares before and after.
RecordMap storedRows(DatabaseHelper &db);
// The backup document of rows, written by nlohmann's own dump (two blanks per level, invalid UTF-8
// replaced): an oracle apart from the application's streamed writer.
QByteArray documentOf(const RecordMap &rows);

} // namespace TestSupport
