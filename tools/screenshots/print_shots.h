#pragma once

#include <QList>
#include <QString>

class AppProvider;

// The printed result sheets of the given stored results as the printer would put them on paper:
// each written as OUTDIR/druck_NAME.pdf and rendered back with poppler's pdftoppm into
// OUTDIR/druck_NAME-N.png, one picture per page. False when a sheet or a picture is missing.
namespace PrintShots {

struct Sheet
{
    QString name;
    qint64 id = 0;
};

bool shoot(AppProvider &provider, const QList<Sheet> &sheets, const QString &outDir);

} // namespace PrintShots
