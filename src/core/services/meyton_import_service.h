#pragma once

#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"
#include "services/meyton_parse_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class AppProvider;

// The one way a result-sheet PDF becomes a stored result: parse the file, map the parse result
// onto a Scheibe with its Serie and Treffer records, and hand them to the application state. The
// PDF is not copied; the stored result keeps the path it was imported from.
class MeytonImportService
{
public:
    // The records of one parsed sheet, ready for AppProvider::addScheibe (ids left empty; the
    // application state sets the parent ids when it stores them).
    struct Records
    {
        Scheibe scheibe;
        QList<Serie> serien;
        QList<QList<Treffer>> treffer; // entry i holds the shots of serien[i]
    };

    struct Imported
    {
        qint64 id = 0;                    // of the new Scheibe
        bool positionsUnreadable = false; // stored without positions: the drawing could not be read
    };

    // Parses and stores the sheet. Parser and store errors reach the caller unchanged; a parse
    // failure stores nothing.
    static QCoro::Task<Imported> importFile(QString path, AppProvider &provider);

    // What the import notice and the command-line line add for a sheet stored without positions.
    static QString positionsUnreadableNote();

    // Replaces a stored result by a fresh import of its stored PDF. The file is parsed first; only
    // then is the old result deleted and the new one stored, in one transaction, so a file that
    // was moved, deleted or cannot be read leaves the old result as it was.
    static QCoro::Task<qint64> reimport(Scheibe scheibe, AppProvider &provider);

    static Records toRecords(const MeytonParseResult &result, const QString &path);

private:
    static QCoro::Task<qint64> store(MeytonParseResult result, QString path, AppProvider &provider);
};
