/*
 * Builds test records in code. The make helpers give fixed figures that need not agree with each
 * other, addingUp rewrites the totals so they do, and the RecordMap helpers export, strip and
 * serialise stored rows for comparison.
 */
#include "record_builders.h"

#include "database/database_helper.h"
#include "services/backup_rows.h"

#include <algorithm>
#include <cmath>

namespace TestSupport {

Scheibe makeScheibe(qint64 scheibenId, const QString &date, const QString &shooter, const QString &discipline)
{
    Scheibe s;
    s.scheibenId = scheibenId;
    s.shooterName = shooter;
    s.discipline = discipline;
    // The date must parse as ISO text, because the optional is dereferenced without a check.
    s.date = *DateTimeValue::parseIso(date);
    s.totalRing = 385;
    s.totalRing01 = 401.2;
    s.innerZehner = 12;
    s.bestTeiler = 23.5;
    s.seriesCount = 4;
    s.targetType = QStringLiteral("lg");
    s.scoringFormat = QStringLiteral("zehntel");
    return s;
}

QList<Serie> makeSerien(int n)
{
    QList<Serie> serien;
    for (int i = 0; i < n; ++i) {
        Serie s;
        s.serieNumber = i + 1;
        // Ring totals cycle 96, 97, 98 and tenths rise by one per series: series 3 gives 96 and
        // 103.1.
        s.totalRing = 96 + i % 3;
        s.totalRing01 = 100.1 + i;
        serien << s;
    }
    return serien;
}

QList<QList<Treffer>> makeTreffer(int n, int shotsPerSerie, bool withPositions)
{
    QList<QList<Treffer>> all;
    for (int i = 0; i < n; ++i) {
        QList<Treffer> shots;
        for (int k = 0; k < shotsPerSerie; ++k) {
            Treffer t;
            t.shotNumber = k + 1;
            // Rings alternate 9 and 10. Tenths run from 9.5 to 10.4 over ten shots and then
            // repeat, so k = 5 gives ring 10 and 10.0.
            t.ring = 9 + (k % 2);
            t.ring01 = 9.5 + (k % 10) / 10.0;
            if (withPositions) {
                t.posX = -300 + 37 * k;
                t.posY = 120 - 29 * k;
            }
            shots << t;
        }
        all << shots;
    }
    return all;
}

ResultRecord addingUp(ResultRecord record)
{
    double ring = 0;
    double ring01 = 0;
    qint64 tens = 0;
    for (qsizetype i = 0; i < record.serien.size(); ++i) {
        Serie &serie = record.serien[i];
        serie.totalRing = 0;
        serie.totalRing01 = 0;
        // value(i) yields an empty list when series i has no shots, so that series adds up to
        // zero.
        for (const Treffer &t : record.treffer.value(i)) {
            serie.totalRing += t.ring;
            serie.totalRing01 += t.ring01;
            tens += t.ring >= 10 ? 1 : 0;
        }
        // Rounding to tenths removes the noise of floating sums: 9.5 + 9.6 + 9.7 gives 28.8.
        serie.totalRing01 = std::round(serie.totalRing01 * 10) / 10;
        ring += serie.totalRing;
        ring01 += serie.totalRing01;
    }
    record.scheibe.totalRing = ring;
    record.scheibe.totalRing01 = std::round(ring01 * 10) / 10;
    record.scheibe.seriesCount = record.serien.size();
    // Inner tens are only ever lowered: a record claiming 12 with 3 tens among its shots gets 3,
    // and one claiming 2 keeps 2.
    record.scheibe.innerZehner = std::min(record.scheibe.innerZehner, tens);
    return record;
}

ResultRecord oneSeriesResult(qint64 scheibenId, double printedTenths, const QString &date, const QString &discipline)
{
    ResultRecord r{makeScheibe(scheibenId, date, QStringLiteral("Muster, Max"), discipline), {}, {}};
    r.scheibe.totalRing = 19;
    r.scheibe.totalRing01 = printedTenths;
    r.scheibe.innerZehner = 0;
    r.scheibe.seriesCount = 1;
    Serie serie;
    serie.serieNumber = 1;
    serie.totalRing = 19;
    serie.totalRing01 = printedTenths;
    r.serien << serie;
    r.treffer << QList<Treffer>{shot(100, 50, 10.1, 1), shot(-300, 200, 9.9, 2)};
    return r;
}

Treffer shot(std::optional<double> x, std::optional<double> y, double ring01, qint64 number, std::optional<qint64> id)
{
    Treffer t;
    t.id = id;
    t.shotNumber = number;
    t.ring01 = ring01;
    t.ring = std::floor(ring01);
    t.posX = x;
    t.posY = y;
    return t;
}

RecordMap withoutIds(RecordMap rows)
{
    for (RecordMap &row : rows) {
        // Ids and the parent links scheibeId and serieId are dropped at all three levels, because
        // two databases give the same content different ids.
        row.erase("id");
        for (RecordMap &serie : row["serien"]) {
            serie.erase("id");
            serie.erase("scheibeId");
            for (RecordMap &shot : serie["treffer"]) {
                shot.erase("id");
                shot.erase("serieId");
            }
        }
    }
    return rows;
}

RecordMap storedRows(DatabaseHelper &db)
{
    return BackupRows::exportRows(db.exportAll());
}

QByteArray documentOf(const RecordMap &rows)
{
    // Uses a two-space indent and keeps non-ASCII text unescaped; invalid UTF-8 is replaced rather
    // than throwing.
    const std::string text = rows.dump(2, ' ', false, RecordMap::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace TestSupport
