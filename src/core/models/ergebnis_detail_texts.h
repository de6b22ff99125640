#pragma once

#include "scheibe.h"

#include <QList>
#include <QString>

// The texts of a result as the detail screen shows them and the printed sheet repeats them.
namespace ErgebnisDetailTexts {

struct Row
{
    QString label;
    QString value;
};

// "LG  ·  05.03.2024"
QString title(const Scheibe &scheibe);
// "LP (Luftpistole) 0.1", "LG (Luftgewehr)", "Unbekannt"
QString wertungsart(const Scheibe &scheibe);
// "0xFF" for 255
QString scheibenIdText(qint64 scheibenId);
// Rows of the first overview card: shooter, discipline, class (when set), scoring kind, date, id.
QList<Row> personRows(const Scheibe &scheibe);
// Rows of the second card after "Ergebnis": inner tens, best Teiler (when present), series.
QList<Row> figureRows(const Scheibe &scheibe);

} // namespace ErgebnisDetailTexts
