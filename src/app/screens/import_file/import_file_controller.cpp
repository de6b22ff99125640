/*
 * Imports the result-sheet PDFs the user chose or dropped on the window. runImport feeds a queue
 * to the import service's batch through three callbacks: next takes the next file, report records
 * each result, and stop checks whether the screen or the application is gone. Files dropped during
 * an import join the queue and raise the total. finish turns the collected lists into a notice or
 * an error card and keeps the failed files chosen so the import can be repeated.
 */
#include "import_file_controller.h"

#include "platform/app_paths.h"
#include "platform/native_path.h"
#include "ringfolio_error.h"
#include "services/meyton_import_service.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

ImportFileController::ImportFileController(QObject *parent)
    : ScreenController(NoInput, parent) // only stores
    , m_copyFolder(AppPaths::attachmentsDirectory())
{
}

QString ImportFileController::filePath() const
{
    // Empty text when nothing is chosen.
    return m_chosen.isEmpty() ? QString() : m_chosen.first().path;
}

QString ImportFileController::fileName() const
{
    return m_chosen.isEmpty() ? QString() : m_chosen.first().name;
}

QString ImportFileController::fileTitle() const
{
    if (m_chosen.size() == 1)
        return m_chosen.first().name;
    // Several files give "3 PDF-Dateien"; no file gives empty text.
    return m_chosen.isEmpty() ? QString() : QStringLiteral("%1 PDF-Dateien").arg(m_chosen.size());
}

QString ImportFileController::fileSubtitle() const
{
    if (m_chosen.size() == 1)
        return m_chosen.first().path;
    // Several names are joined with commas; with no file the text is empty.
    QStringList names;
    for (const File &file : m_chosen)
        names << file.name;
    return names.join(QStringLiteral(", "));
}

QString ImportFileController::progressText() const
{
    return QStringLiteral("%1 / %2").arg(m_done).arg(m_total);
}

ImportFileController::File ImportFileController::fileOf(const QUrl &url)
{
    // A URL that is not a local file uses its text as path and name, and its encoded text as the
    // bytes.
    if (!url.isLocalFile())
        return {url.toString(), QFileInfo(url.toString()).fileName(), QFile::encodeName(url.toString())};
    // A file manager's URL keeps the bytes of a name that is not UTF-8; toLocalFile() would not.
    const QByteArray nativePath = NativePath::fromUrl(url);
    const QString path = NativePath::displayText(nativePath);
    return {path, QFileInfo(path).fileName(), nativePath};
}

void ImportFileController::setCopyFolder(const QString &folder)
{
    if (folder == m_copyFolder)
        return;
    m_copyFolder = folder;
    Q_EMIT stateChanged();
}

void ImportFileController::chooseFiles(const QList<QUrl> &files)
{
    // An empty pick keeps the current selection.
    if (files.isEmpty() || m_importing)
        return;
    m_chosen.clear();
    for (const QUrl &url : files)
        m_chosen << fileOf(url);
    m_error.clear();
    Q_EMIT stateChanged();
}

void ImportFileController::clearFile()
{
    if (m_importing)
        return;
    m_chosen.clear();
    m_error.clear();
    Q_EMIT stateChanged();
}

void ImportFileController::startImport()
{
    if (m_chosen.isEmpty() || m_importing)
        return;
    // The chosen files stay on the card while the queue is used up.
    m_queue = m_chosen;
    runImport();
}

void ImportFileController::importDropped(const QList<QUrl> &files)
{
    if (files.isEmpty())
        return;
    QList<File> dropped;
    for (const QUrl &url : files)
        dropped << fileOf(url);
    // During an import the dropped files join both lists and the total, so "2 / 3" becomes "2 /
    // 5". The running loop takes them from m_queue.
    if (m_importing) {
        m_chosen << dropped;
        m_queue << dropped;
        m_total += int(dropped.size());
        Q_EMIT stateChanged();
        return;
    }
    m_chosen = dropped;
    m_queue = dropped;
    runImport();
}

QCoro::Task<void> ImportFileController::runImport()
{
    QPointer<ImportFileController> self(this);
    // Counts start again for this run, but dropped files may raise m_total later.
    m_importing = true;
    m_error.clear();
    m_done = 0;
    m_total = int(m_queue.size());
    Q_EMIT stateChanged();

    QPointer<AppProvider> state = provider();
    QList<File> handedOut; // in the order the batch reports them
    QList<File> imported;
    QList<QPair<File, QString>> failures;
    QStringList withoutPositions; // stored, but the drawing could not be read
    // Without the provider every queued file fails with the same message, and the loop below does
    // not run.
    if (!state) {
        const QString notReady = errorDisplayText(RingfolioError(QStringLiteral("Die Anwendung ist nicht bereit")));
        for (const File &file : std::as_const(m_queue))
            failures.append({file, notReady});
        m_done = m_total;
        m_queue.clear();
    }
    // The sheets are read on threads of their own and stored one by one; files dropped meanwhile
    // join the queue (a drop after the batch's last look starts one more round).
    while (state && !m_queue.isEmpty()) {
        // The report index counts from the start of this round, so the files of this round start
        // at this offset: after 3 files in the first round, index 0 of the second round is
        // handedOut[3].
        const qsizetype first = handedOut.size();
        MeytonImportService::Batch batch;
        // Takes files from the front of the live queue, so files dropped meanwhile are still
        // handed out. Returning nullopt tells the batch there are no more.
        batch.next = [self, &handedOut]() -> std::optional<QByteArray> {
            if (!self || self->m_queue.isEmpty())
                return std::nullopt;
            handedOut << self->m_queue.takeFirst();
            return handedOut.last().nativePath;
        };
        batch.report = [this, first, &handedOut, &imported, &failures, &withoutPositions](
                           qsizetype index, const MeytonImportService::Imported *stored, const std::exception *error) {
            const File &file = handedOut.at(first + index);
            if (stored) {
                imported << file;
                if (stored->positionsUnreadable)
                    withoutPositions << file.name;
            } else {
                failures.append({file, errorDisplayText(*error)});
            }
            // Counts every reported file, whether it was stored or failed.
            ++m_done;
            Q_EMIT stateChanged();
        };
        // The screen was left (or the application is closing): the remaining files are not stored,
        // but for the few already handed to the store.
        batch.stop = [self, state] { return !self || !state; };
        // A dropped file of another kind is reported, not skipped.
        batch.pdfNamesOnly = true;
        QCoro::Task<MeytonImportService::Summary> round =
            MeytonImportService::importBatch(std::move(batch), m_copyFolder, *state);
        // If files were queued after the batch last asked for one, the loop starts another round.
        co_await std::move(round);
        if (!self)
            co_return;
    }
    finish(imported, failures, withoutPositions);
}

// The positions note is taken from the service when exactly one sheet was imported; otherwise it
// counts the sheets without positions, for example " (2 ohne Trefferlagen: …)".
void ImportFileController::finish(const QList<File> &imported, const QList<QPair<File, QString>> &failures,
                                  const QStringList &withoutPositions)
{
    // A sheet stored without positions says so in the notice.
    const QString positionsNote =
        withoutPositions.isEmpty() ? QString()
        : imported.size() == 1     ? QStringLiteral(" (%1)").arg(MeytonImportService::positionsUnreadableNote())
                                   : QStringLiteral(" (%1 ohne Trefferlagen: die Zeichnung ist nicht lesbar)")
                                         .arg(withoutPositions.size());
    // Only reported files are counted. A total of 1 uses the single-file texts.
    const qsizetype total = imported.size() + failures.size();
    // The failed files stay chosen, so that the import can be repeated.
    m_chosen.clear();
    // The failed files become the new selection, so the import can be run again on just them.
    for (const auto &failure : failures)
        m_chosen << failure.first;
    m_importing = false;
    // A single failed file shows only the error card and sends no notice.
    if (total == 1) {
        if (failures.isEmpty())
            Q_EMIT notice(QStringLiteral("Importiert: ") + imported.first().name + positionsNote,
                          QStringLiteral("success"));
        else
            m_error = QStringLiteral("Fehler: ") + failures.first().second;
    } else if (failures.isEmpty()) {
        Q_EMIT notice(QStringLiteral("%1 Ergebnisse importiert").arg(imported.size()) + positionsNote,
                      QStringLiteral("success"));
    } else {
        // Lists each failed file with its reason. The notice kind is "error" when nothing was
        // imported, and "partial" otherwise.
        QStringList lines{QStringLiteral("Fehler:")};
        for (const auto &failure : failures)
            lines << failure.first.name + QStringLiteral(": ") + failure.second;
        m_error = lines.join(QLatin1Char('\n'));
        Q_EMIT notice(QStringLiteral("%1 importiert, %2 fehlgeschlagen").arg(imported.size()).arg(failures.size())
                          + positionsNote,
                      imported.isEmpty() ? QStringLiteral("error") : QStringLiteral("partial"));
    }
    // One signal at the end updates the card, the error and the busy flag together.
    Q_EMIT stateChanged();
}
