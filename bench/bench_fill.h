#pragma once

#include <QList>
#include <QString>

namespace BenchFill {

// Writes a Ringfolio database at path (schema and indexes as the application creates them) with
// `results` results of 4 to 6 series of `shots` shots each (positions included), one every seven
// hours back from April 2024, written straight through SQLite so that 100,000 results take
// seconds, with the outcomes of the sum check kept (the sums of these results do not add up). A
// file that exists already is left as it is.
void fillDatabase(const QString &path, int results, int shots = 10);

// Points the "pdfPath" of every result in the database at path to folder/<scheibenId>.pdf and
// yields those scheibenIds (the files are the caller's to write).
QList<qint64> pointAtSheets(const QString &path, const QString &folder);

} // namespace BenchFill
