#include "ergebnis_detail_texts.h"

#include "local_clock.h"
#include "score_text.h"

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
