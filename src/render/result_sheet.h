#pragma once

#include "models/app_settings.h"
#include "models/result_record.h"
#include "target_geometry.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

class QPagedPaintDevice;

// The printed sheet of one result: A4 portrait pages with the header (shooter, discipline, class,
// scoring kind, date, totals, inner tens, best Teiler, series), the target with every positioned
// shot drawn by the screen's own painter, the group figures when shots have positions, and the
// table of the series with each shot; the table goes on over further pages when it does not fit.
// Everything is vector drawing and real text, so a PDF stays sharp and its text can be selected
// and searched. The colours are the settings' target colours. Safe on any thread once a
// QGuiApplication exists (fonts need one).
class ResultSheet
{
public:
    ResultSheet(ResultRecord record, const AppSettings &settings);

    int pageCount() const { return int(m_pages.size()); }
    bool hasGroup() const { return m_hasPositions; }

    // Paints every page onto a printer or PDF writer. The device must be set to A4 portrait with
    // its origin at the page corner (margins 0, or a printer's full-page mode). Throws RingfolioError
    // when the device cannot be painted on.
    void paint(QPagedPaintDevice &device) const;
    // The sheet as a PDF document.
    QByteArray toPdf() const;
    // Writes the PDF to path: a file appears only complete, and replaces what was there. Throws
    // RingfolioError with a German message when the file cannot be written.
    void writePdf(const QString &path) const;

    // A file name for the sheet of a result, safe on every file system:
    // "2024-03-01_1430_LG_Muster_Max_42.pdf" (date and time, discipline, shooter, database id).
    static QString proposedFileName(const Scheibe &scheibe);

    // One line of the series table: up to shotsPerLine shots of one series; the first line of a
    // series carries its number and total.
    struct TableLine
    {
        qsizetype serie = -1; // index into the record's series; -1: the line "Keine Serien vorhanden"
        qsizetype firstShot = 0;
        qsizetype shotCount = 0;
        bool first = true;
    };
    static constexpr int shotsPerLine = 10;

private:
    struct Page
    {
        QList<TableLine> lines;
    };
    void paintPage(class QPainter &painter, const QPagedPaintDevice &device, int index) const;

    ResultRecord m_record;
    QColor m_targetFill;
    TargetGeometry::ShotColors m_shotColors;
    bool m_hasPositions = false;
    QList<Page> m_pages;
};
