#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QStringList>

namespace TestSupport {

// A PDF as poppler reads it back: the size of each page in points and its text (physical layout,
// the lines as they stand on the page). Empty when poppler cannot open the bytes.
struct PdfPages
{
    QList<QSizeF> sizes;
    QStringList texts;

    qsizetype count() const { return texts.size(); }
    QString allText() const { return texts.join(QLatin1Char('\n')); }
};

PdfPages readPdfPages(const QByteArray &pdf);
PdfPages readPdfFile(const QString &path);

} // namespace TestSupport
