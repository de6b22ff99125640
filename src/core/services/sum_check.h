#pragma once

#include "models/result_record.h"
#include "models/result_sums.h"

#include <QSet>
#include <QStringList>

class DatabaseHelper;

// Checks the printed sums of a stored result against each other, as the range printed them, and
// names every disagreement in one German line; nothing is corrected. Checked are the shot values
// against their series' totals, the series totals against the result's total (whole rings always,
// tenths where the figures carry any), the inner tens against the shots the sheet marks as inner
// tens where it marks any, else against the tens among the shots (an inner ten is always a ten),
// and the series count against the series present. A result without series (a total entered by
// hand, a header without breakdown) has nothing to check; a series without shots is checked only
// in its total. Figures are compared in tenths, so a stored 97.39999 equals a printed 97.4.
class SumCheck
{
public:
    static QStringList disagreements(const ResultSums &sums);
    static QStringList disagreements(const ResultRecord &record) { return disagreements(ResultSums::of(record)); }

    // The results without a kept outcome (stored by an earlier version, or changed in the database
    // view since), checked from sums read in one aggregate: keeps each outcome where the file may
    // be written and yields those that disagree. The list is read with the kept outcomes alone
    // (DatabaseHelper::storedSumChecks) and marked by this afterwards, so that a file from an
    // earlier version shows its results without waiting for every check.
    static QSet<qint64> checkUnchecked(DatabaseHelper &db);
};
