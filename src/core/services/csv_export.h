#pragma once

#include "models/record_map.h"

#include <QByteArray>
#include <QString>

// The stored results as CSV for German spreadsheet programs: UTF-8 with a byte order mark,
// semicolons between cells, a decimal comma, CRLF line ends, cells quoted as RFC 4180 says. A text
// cell that a spreadsheet would take for a formula gets a leading apostrophe.
namespace CsvExport {

// One row per result (rows as BackupRows::exportRows yields them), oldest first in time: local
// date and time as the screens show it, shooter, class, discipline, scoring, totals, inner tens,
// best Teiler, series count and each series total.
QByteArray results(const RecordMap &rows);
// One row per shot: result date, shooter, discipline, series, shot, ring, tenth ring, x, y.
QByteArray shots(const RecordMap &rows);

// One cell: quoted when it holds a separator, quote or line break. Text cells get the formula guard.
QString textCell(const QString &text);
QString numberCell(double value);

// A file name "ringfolio_export_<ms>.csv", and "ringfolio_schuesse_<ms>.csv" for the shots.
QString fileName(qint64 timestampMs);
QString shotsFileName(qint64 timestampMs);

} // namespace CsvExport
