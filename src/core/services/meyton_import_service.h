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
// not copied; the stored result keeps the path it was imported from, except for a file whose name
// cannot be kept as text (see importNativeFile).
class MeytonImportService
{
public:
    struct Imported
    {
        qint64 id = 0;                    // of the new Scheibe
        bool positionsUnreadable = false; // stored without positions: the drawing could not be read
        QString copy;                     // the copy the result keeps (importNativeFile), or empty
    };

    // Parses and stores the sheet. Parser and store errors reach the caller unchanged; a parse
    // failure stores nothing.
    static QCoro::Task<Imported> importFile(QString path, ResultStore &store);

    // A sheet named by the bytes of its file name (the command line, a dropped file's URL). A name
    // that is text is imported as importFile does. One that is not UTF-8 cannot be kept as text,
    // neither by the stored result nor by the viewer of its sheet, so the sheet is first copied
    // into copyFolder under a UTF-8 name (SheetFile::copyInto), and the result keeps the copy,
    // which can be viewed and imported again. A copy whose import fails is removed.
    static QCoro::Task<Imported> importNativeFile(QByteArray path, QString copyFolder, ResultStore &store);

    // The outcome of one sheet of importFiles: what was stored, or the error (never both).
    using Report = std::function<void(qsizetype index, const Imported *imported, const std::exception *error)>;
    // Imports the sheets one after another in the given order, as importNativeFile would, and
    // reports each as soon as it is stored or has failed; one failure does not stop the others.
    // While one sheet is stored, the next ones are already read on threads of their own (as many at
    // once as the machine has cores), so a folder of sheets takes little more than reading them.
    static QCoro::Task<void> importFiles(QList<QByteArray> paths, QString copyFolder, ResultStore &store,
                                         Report report);

    // What the import notice and the command-line line add for a sheet stored without positions.
    static QString positionsUnreadableNote();

    // Replaces a stored result by a fresh import of its stored PDF. The file is parsed first; only
    // then is the old result deleted and the new one stored, in one transaction, so a file that
    // was moved, deleted or cannot be read leaves the old result as it was.
    static QCoro::Task<qint64> reimport(Scheibe scheibe, ResultStore &store);

    // The parse result as a result to store (ids empty, pdfPath = path).
    static ResultRecord toRecord(const MeytonParseResult &result, const QString &path);

private:
    // A sheet read and ready to store: the path the result keeps, and whether that is a copy.
    struct Staged
    {
        QString path;
        bool copy = false;
        MeytonParseResult result;
    };
    // Reads the sheet (by its own path when that is text, else from its copy in copyFolder); a copy
    // that cannot be read as a sheet is removed.
    static QCoro::Task<Staged> stage(QByteArray path, QString copyFolder);
    // Stores what stage read; a copy that cannot be stored is removed.
    static QCoro::Task<Imported> commit(const Staged &staged, ResultStore &store);
};
