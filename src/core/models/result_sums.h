#pragma once

#include "models/result_record.h"

#include <QList>

// The figures a stored result's sums are checked on (SumCheck): its printed totals, inner tens and
// series count, and per series the printed totals beside what its shots add up to (and how many
// of them the source marks as inner tens). Made from a
// whole record in memory, or by one aggregate read in DatabaseHelper, so that the list never has
// to load every shot.
struct ResultSums
{
    struct Series
    {
        qint64 number = 0;
        double totalRing = 0;
        double totalRing01 = 0;
        qint64 shots = 0;
        double shotRing = 0;     // the shots' whole values added up
        double shotRing01 = 0;   // their tenth values added up
        qint64 tens = 0;         // shots with a whole value of 10 or more
        qint64 shotsWithTenths = 0; // shots whose tenth value is not their whole value
        qint64 marked = 0;          // shots the source marks as inner tens
    };

    qint64 id = 0;
    double totalRing = 0;
    double totalRing01 = 0;
    qint64 innerZehner = 0;
    qint64 seriesCount = 0;
    QList<Series> serien; // in series order

    static ResultSums of(const ResultRecord &record)
    {
        ResultSums sums;
        const Scheibe &s = record.scheibe;
        sums.id = s.id.value_or(0);
        sums.totalRing = s.totalRing;
        sums.totalRing01 = s.totalRing01;
        sums.innerZehner = s.innerZehner;
        sums.seriesCount = s.seriesCount;
        for (qsizetype i = 0; i < record.serien.size(); ++i) {
            Series &series = sums.serien.emplaceBack();
            series.number = record.serien[i].serieNumber;
            series.totalRing = record.serien[i].totalRing;
            series.totalRing01 = record.serien[i].totalRing01;
            if (i >= record.treffer.size())
                continue;
            for (const Treffer &shot : record.treffer[i]) {
                ++series.shots;
                series.shotRing += shot.ring;
                series.shotRing01 += shot.ring01;
                series.tens += shot.ring >= 10 ? 1 : 0;
                series.shotsWithTenths += shot.ring01 != shot.ring ? 1 : 0;
                series.marked += shot.innerZehner.value_or(false) ? 1 : 0;
            }
        }
        return sums;
    }
};
