#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

namespace TestSupport {

// A PDF as poppler reads it back: the size of each page in points, its text (physical layout,
// the lines as they stand on the page) and its words with their boxes (points from the top left).
// Empty when poppler cannot open the bytes.
struct PdfPages
{
    struct Word
    {
        QString text;
        QRectF box;
    };
    QList<QSizeF> sizes;
    QStringList texts;
    QList<QList<Word>> words;

    qsizetype count() const { return texts.size(); }
    QString allText() const { return texts.join(QLatin1Char('\n')); }
};

PdfPages readPdfPages(const QByteArray &pdf);
PdfPages readPdfFile(const QString &path);

} // namespace TestSupport
