#include "ergebnis_detail_data.h"

#include "models/local_clock.h"
#include "models/score_text.h"

QList<Treffer> ErgebnisDetailData::allTreffer() const
{
    QList<Treffer> shots;
    if (!serien)
        return shots;
    for (const Serie &serie : *serien) {
        if (serie.id)
            shots += trefferBySerie.value(*serie.id);
    }
    return shots;
}

QList<Treffer> ErgebnisDetailData::filteredTreffer() const
{
    if (selectedSerien.isEmpty())
        return allTreffer();
    QList<Treffer> shots;
    if (!serien)
        return shots;
    for (const Serie &serie : *serien) {
        if (serie.id && selectedSerien.contains(*serie.id))
            shots += trefferBySerie.value(*serie.id);
    }
    return shots;
}

QHash<qint64, qint64> ErgebnisDetailData::globalShotNumbers() const
{
    QHash<qint64, qint64> numbers;
    if (!serien)
        return numbers;
    qint64 before = 0;
    for (const Serie &serie : *serien) {
        const QList<Treffer> shots = serie.id ? trefferBySerie.value(*serie.id) : QList<Treffer>();
        for (qsizetype k = 0; k < shots.size(); ++k) {
            if (shots[k].id)
                numbers.insert(*shots[k].id, before + k + 1);
        }
        before += shots.size();
    }
    return numbers;
}

bool ErgebnisDetailData::hasPositions() const
{
    for (const QList<Treffer> &shots : trefferBySerie) {
        for (const Treffer &t : shots) {
            if (t.posX)
                return true;
        }
    }
    return false;
}

void ErgebnisDetailData::toggleSerie(qint64 serieId)
{
    if (!selectedSerien.remove(serieId))
        selectedSerien.insert(serieId);
}

namespace ErgebnisDetailTexts {

namespace {

// As the shooter reads it; a time the clock skipped keeps the date it names.
WallClockTime localDate(const Scheibe &s)
{
    return LocalClock().wallClock(s.date);
}

} // namespace

QString title(const Scheibe &s)
{
    return s.discipline + QStringLiteral("  ·  ") + localDate(s).dateText();
}

QString wertungsart(const Scheibe &s)
{
    QString kind;
    if (s.targetType == QLatin1String("lp"))
        kind = QStringLiteral("LP (Luftpistole)");
    else if (s.targetType == QLatin1String("lg"))
        kind = QStringLiteral("LG (Luftgewehr)");
    else
        kind = QStringLiteral("Unbekannt");
    if (s.isZehntel())
        kind += QStringLiteral(" 0.1");
    return kind;
}

QString scheibenIdText(qint64 scheibenId)
{
    // A negative id is shown as its two's complement, as the unsigned 64-bit pattern it is at the
    // source.
    return QStringLiteral("0x") + QString::number(quint64(scheibenId), 16).toUpper();
}

QList<Row> personRows(const Scheibe &s)
{
    QList<Row> rows;
    rows.append({QStringLiteral("Schütze"), s.shooterName});
    rows.append({QStringLiteral("Disziplin"), s.discipline});
    if (!s.shooterClass.isEmpty())
        rows.append({QStringLiteral("Schützenklasse"), s.shooterClass});
    rows.append({QStringLiteral("Wertungsart"), wertungsart(s)});
    rows.append({QStringLiteral("Datum"), localDate(s).dateTimeText()});
    rows.append({QStringLiteral("Scheiben-ID"), scheibenIdText(s.scheibenId)});
    return rows;
}

QList<Row> figureRows(const Scheibe &s)
{
    QList<Row> rows;
    rows.append({QStringLiteral("Innenzehner"), QString::number(s.innerZehner)});
    if (s.bestTeiler)
        rows.append({QStringLiteral("Bester Teiler"), ScoreText::formatFixed(*s.bestTeiler, 1)});
    rows.append({QStringLiteral("Serien"), QString::number(s.seriesCount)});
    return rows;
}

} // namespace ErgebnisDetailTexts
