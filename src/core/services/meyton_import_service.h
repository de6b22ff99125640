#pragma once

#include "models/result_record.h"
#include "services/meyton_parse_result.h"
#include "services/result_store.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// The one way a result-sheet PDF becomes a stored result: parse the file, map the parse result
// onto a ResultRecord, and hand it to a ResultStore (the application state) to commit. The PDF is
// not copied; the stored result keeps the path it was imported from.
class MeytonImportService
{
public:
    struct Imported
    {
        qint64 id = 0;                    // of the new Scheibe
        bool positionsUnreadable = false; // stored without positions: the drawing could not be read
    };

    // Parses and stores the sheet. Parser and store errors reach the caller unchanged; a parse
    // failure stores nothing.
    static QCoro::Task<Imported> importFile(QString path, ResultStore &store);

    // The outcome of one sheet of importFiles: what was stored, or the error (never both).
    using Report = std::function<void(qsizetype index, const Imported *imported, const std::exception *error)>;
    // Imports the sheets one after another in the given order, as importFile would, and reports
    // each as soon as it is stored or has failed; one failure does not stop the others. While one
    // sheet is stored, the next ones are already read on threads of their own (as many at once as
    // the machine has cores), so a folder of sheets takes little more than reading them.
    static QCoro::Task<void> importFiles(QStringList paths, ResultStore &store, Report report);

    // What the import notice and the command-line line add for a sheet stored without positions.
    static QString positionsUnreadableNote();

    // Replaces a stored result by a fresh import of its stored PDF. The file is parsed first; only
    // then is the old result deleted and the new one stored, in one transaction, so a file that
    // was moved, deleted or cannot be read leaves the old result as it was.
    static QCoro::Task<qint64> reimport(Scheibe scheibe, ResultStore &store);

    // The parse result as a result to store (ids empty, pdfPath = path).
    static ResultRecord toRecord(const MeytonParseResult &result, const QString &path);
};
