#pragma once

#include "models/result_record.h"
#include "services/meyton_parse_result.h"
#include "services/result_store.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The one way a result-sheet PDF becomes a stored result, for every front end: read and parse the
// file and map the parse result onto a ResultRecord, together on a thread of their own, then hand
// the record to a ResultStore (the application state) to commit. A file is named by the bytes of
// its name from where it was chosen to where it is read. The PDF is not copied; the stored result
// keeps the path it was imported from, except for a file whose name cannot be kept as text (see
// importNativeFile).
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

    // A sheet named by the bytes of its file name (a file dialog's or a dropped file's URL, the
    // command line). A name that is text is imported as importFile does. One that is not UTF-8
    // cannot be kept as text, neither by the stored result nor by the viewer of its sheet, so the
    // sheet is first copied into copyFolder under a UTF-8 name (SheetFile::copyInto), and the
    // result keeps the copy, which can be viewed and imported again. A copy whose import fails is
    // removed.
    static QCoro::Task<Imported> importNativeFile(QByteArray path, QString copyFolder, ResultStore &store);

    // The outcome of one sheet of a batch: what was stored, or the error (never both).
    using Report = std::function<void(qsizetype index, const Imported *imported, const std::exception *error)>;

    // A batch of sheets, as the file screen and the command line import them.
    struct Batch
    {
        // The next sheet (the bytes of its name), or nothing when there is none (now). Asked
        // again after each sheet is stored, so sheets added while the batch runs join it.
        std::function<std::optional<QByteArray>()> next;
        // Each sheet in the order handed out (index counts from 0), as soon as it is stored or
        // has failed; one failure does not stop the others.
        Report report;
        // Asked before each sheet is handed to the store and before each outcome is reported:
        // true ends the batch there. Sheets read and not yet handed to the store are then not
        // stored (their copies are removed), and nothing more is reported (sheets already handed
        // to the store, a few at most, are stored).
        std::function<bool()> stop;
        // A name that does not end in ".pdf" fails with "Keine PDF-Datei" (files dropped on the
        // window may be anything).
        bool pdfNamesOnly = false;
    };
    struct Summary
    {
        qsizetype imported = 0;
        qsizetype failed = 0;
        qsizetype withoutPositions = 0; // of the imported ones
    };
    // Imports the sheets one after another in the given order, as importNativeFile would. While
    // one sheet is stored, the next ones are already read on threads of their own (as many at
    // once as the machine has cores, up to maxReadAhead read and waiting), so a folder of sheets
    // takes little more than reading them.
    // Each sheet is stored in a transaction of its own; the store shows them a few at a time
    // (ResultStore::addScheibeInBatch) and all of them before the batch ends.
    static QCoro::Task<Summary> importBatch(Batch batch, QString copyFolder, ResultStore &store);
    // The same over a list fixed from the start.
    static QCoro::Task<Summary> importFiles(QList<QByteArray> paths, QString copyFolder, ResultStore &store,
                                            Report report);

    // What the import notice and the command-line line add for a sheet stored without positions.
    static QString positionsUnreadableNote();

    // Replaces a stored result by a fresh import of its stored PDF. The file is parsed first; only
    // then is the old result deleted and the new one stored (ResultStore::replaceScheibe), in one
    // transaction, so a file that was moved, deleted or cannot be read leaves the old result as
    // it was.
    static QCoro::Task<qint64> reimport(Scheibe scheibe, ResultStore &store);

    // The parse result as a result to store (ids empty, pdfPath = path).
    static ResultRecord toRecord(const MeytonParseResult &result, const QString &path);

private:
    // A sheet read and mapped, ready to store: the record keeps the path the result keeps.
    struct Staged
    {
        ResultRecord record;
        bool positionsUnreadable = false;
        bool copy = false; // the kept path is a copy made for this import
    };
    // Sheets of a batch read ahead of the one being stored, at most this many (each a few
    // kilobytes once read).
    static constexpr qsizetype maxReadAhead = 128;
    // Sheets of a batch handed to the store and not yet back, at most this many.
    static constexpr qsizetype maxHanded = 8;
    // How many sheets of a batch are being read now, and what starts the next ones.
    struct ReadAhead
    {
        int reading = 0;
        std::function<void()> readMore;
    };
    // The task, counting itself out of pace when it ends (and asking for more).
    static QCoro::Task<Staged> counted(QCoro::Task<Staged> task, std::shared_ptr<ReadAhead> pace);
    // Reads the sheet (by its own name when that is text, else from its copy in copyFolder); a copy
    // that cannot be read as a sheet is removed.
    static QCoro::Task<Staged> stage(QByteArray path, QString copyFolder, bool pdfNamesOnly);
    // Reads, parses and maps on a thread of its own, against the parser's time limit.
    static QCoro::Task<Staged> readSheet(QByteArray path, QString keptPath);
    // Stores what stage read (as one of a batch: ResultStore::addScheibeInBatch); a copy that cannot
    // be stored is removed.
    static QCoro::Task<Imported> commit(Staged staged, ResultStore &store, bool inBatch = false);
};
