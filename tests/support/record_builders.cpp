#include "record_builders.h"

#include "database/database_helper.h"
#include "services/backup_rows.h"

#include <cmath>

namespace TestSupport {

Scheibe makeScheibe(qint64 scheibenId, const QString &date, const QString &shooter, const QString &discipline)
{
    Scheibe s;
    s.scheibenId = scheibenId;
    s.shooterName = shooter;
    s.discipline = discipline;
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
    const std::string text = rows.dump(2, ' ', false, RecordMap::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace TestSupport
