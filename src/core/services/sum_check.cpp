#include "sum_check.h"

#include "database/database_helper.h"
#include "models/score_text.h"

#include <QtMath>
#include <cmath>
#include <utility>

namespace {

// Figures as printed: a whole figure without decimals, any other with one.
QString wholeText(double value)
{
    return ScoreText::formatFixed(value, value == std::trunc(value) ? 0 : 1);
}

QString tenthText(double value)
{
    return ScoreText::formatFixed(value, 1);
}

// Equal in tenths: sums of stored doubles lie a hair beside the printed figure.
bool sameInTenths(double a, double b)
{
    return std::llround(a * 10) == std::llround(b * 10);
}

} // namespace

QStringList SumCheck::disagreements(const ResultSums &sums)
{
    QStringList lines;
    if (sums.serien.isEmpty())
        return lines;

    const auto seriesLine = [&](qint64 number, const QString &added, const QString &printed) {
        lines << QStringLiteral("Summen stimmen nicht: Serie %1 ergibt %2, gedruckt %3").arg(number).arg(added, printed);
    };
    double seriesRing = 0;
    double seriesRing01 = 0;
    bool tenthsGiven = sums.totalRing01 != sums.totalRing;
    bool everySeriesHasShots = true;
    qint64 tens = 0;
    qint64 marked = 0;
    for (const ResultSums::Series &series : sums.serien) {
        seriesRing += series.totalRing;
        seriesRing01 += series.totalRing01;
        // Tenths are given where a figure differs from its whole value; a sheet scored in whole
        // rings only has nothing to add in tenths that the whole rings do not already say.
        const bool seriesTenths = series.shotsWithTenths > 0 || series.totalRing01 != series.totalRing;
        tenthsGiven = tenthsGiven || seriesTenths;
        if (series.shots == 0) {
            everySeriesHasShots = false;
            continue;
        }
        tens += series.tens;
        marked += series.marked;
        if (seriesTenths && !sameInTenths(series.shotRing01, series.totalRing01))
            seriesLine(series.number, tenthText(series.shotRing01), tenthText(series.totalRing01));
        if (!sameInTenths(series.shotRing, series.totalRing))
            seriesLine(series.number, wholeText(series.shotRing), wholeText(series.totalRing));
    }

    const auto totalLine = [&](const QString &added, const QString &printed) {
        lines << QStringLiteral("Summen stimmen nicht: Serien ergeben %1, gedruckt %2").arg(added, printed);
    };
    if (tenthsGiven && !sameInTenths(seriesRing01, sums.totalRing01))
        totalLine(tenthText(seriesRing01), tenthText(sums.totalRing01));
    if (!sameInTenths(seriesRing, sums.totalRing))
        totalLine(wholeText(seriesRing), wholeText(sums.totalRing));

    // A sheet that marks its inner tens is taken at its word: the marks must add up to the printed
    // figure. Fewer marks count only when every series brought its shots, since a series without
    // them may hold the missing ones; that holds for the tens of a sheet without marks, too.
    if (marked > 0) {
        if (marked > sums.innerZehner || (everySeriesHasShots && marked < sums.innerZehner))
            lines << QStringLiteral("Innenzehner stimmen nicht: markiert %1, gedruckt %2").arg(marked).arg(sums.innerZehner);
    } else if (everySeriesHasShots && sums.innerZehner > tens) {
        lines << QStringLiteral("Innenzehner stimmen nicht: Schüsse ergeben höchstens %1, gedruckt %2")
                     .arg(tens)
                     .arg(sums.innerZehner);
    }

    if (sums.seriesCount != sums.serien.size())
        lines << QStringLiteral("Serienzahl stimmt nicht: %1 %2 vorhanden, gedruckt %3")
                     .arg(sums.serien.size())
                     .arg(sums.serien.size() == 1 ? QStringLiteral("Serie") : QStringLiteral("Serien"))
                     .arg(sums.seriesCount);
    return lines;
}

QSet<qint64> SumCheck::checkUnchecked(DatabaseHelper &db)
{
    QSet<qint64> disagreeing;
    QList<std::pair<qint64, bool>> outcomes;
    db.readUncheckedSums([&](const ResultSums &sums) {
        const bool disagrees = !disagreements(sums).isEmpty();
        if (disagrees)
            disagreeing.insert(sums.id);
        outcomes.append({sums.id, disagrees});
    });
    db.storeSumChecks(outcomes);
    return disagreeing;
}
