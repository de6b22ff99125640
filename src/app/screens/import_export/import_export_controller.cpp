/*
 * Runs the export and restore of the Import / Export screen and reports progress for them.
 * runExport builds a payload through BackupService, keeps it in m_pending and asks QML for a save
 * dialog; saveTo then writes it, and cancelExport drops it. importFile restores a chosen file once
 * the user confirms. Each step starts a new WorkProgress that the timer polls. After each co_await
 * a QPointer check stops the method if the controller was destroyed while it waited.
 */
#include "import_export_controller.h"

#include "providers/app_provider.h"
#include "ringfolio_error.h"
#include "services/backup_service.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <chrono>

namespace {

// How often the progress bar takes the share done from the work.
constexpr auto progressInterval = std::chrono::milliseconds(50);

// Builds the dialog filter from the text after the last dot: "backup.zip" gives "ZIP-Datei
// (*.zip)". With no dot, lastIndexOf gives -1, so the whole name is used.
QString nameFilterOf(const QString &fileName)
{
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1);
    return QStringLiteral("%1-Datei (*.%2)").arg(extension.toUpper(), extension);
}

} // namespace

ImportExportController::ImportExportController(QObject *parent)
    : ScreenController(List | Switches, parent) // the count; the duplicate switch in the question
    , m_attachmentsDir(BackupService::attachmentsDirectory())
{
    m_progressTimer.setInterval(progressInterval);
    // While the timer runs, each tick copies the work's share into the progress property.
    connect(&m_progressTimer, &QTimer::timeout, this, &ImportExportController::showProgress);
}

void ImportExportController::followProgress()
{
    // Each step follows new work, so a finished build does not leave its share on the bar for the
    // write that comes next.
    m_work = WorkProgress::create();
    if (m_progress != 0) {
        m_progress = 0;
        Q_EMIT progressChanged();
    }
    m_progressTimer.start();
}

void ImportExportController::showProgress()
{
    // Without work the share reads as 0.
    const double fraction = m_work ? m_work->fraction() : 0;
    // Signals only on change, so idle ticks send nothing to QML.
    if (fraction != m_progress) {
        m_progress = fraction;
        Q_EMIT progressChanged();
    }
}

void ImportExportController::endProgress()
{
    // Stops polling, marks the work finished, then takes one last reading so the bar shows the
    // final state.
    m_progressTimer.stop();
    if (m_work)
        m_work->finish();
    showProgress();
}

QString ImportExportController::importQuestion() const
{
    // The wording follows the developer switch for duplicates; without a provider the replacing
    // text is used.
    if (provider() && provider()->devModeAllowDuplicates())
        return QStringLiteral("Die Ergebnisse aus der Datei werden zu den vorhandenen hinzugefügt. Duplikate sind "
                              "erlaubt: auch Ergebnisse mit derselben Scheiben-ID werden zusätzlich gespeichert.");
    return QStringLiteral("Die Ergebnisse aus der Datei werden zu den vorhandenen hinzugefügt. Vorhandene Ergebnisse "
                          "mit derselben Scheiben-ID werden dabei ersetzt.");
}

QString ImportExportController::importDoneText(int count)
{
    return count == 1 ? QStringLiteral("Import erfolgreich: 1 Ergebnis wiederhergestellt")
                      : QStringLiteral("Import erfolgreich: %1 Ergebnisse wiederhergestellt").arg(count);
}

QString ImportExportController::countText() const
{
    // Without a provider the count reads as 0.
    const int count = provider() ? provider()->scheibenCount() : 0;
    return QString::number(count) + QStringLiteral(" Ergebnisse werden exportiert und können geteilt oder gesichert werden.");
}

void ImportExportController::setIncludeAttachments(bool on)
{
    if (on == m_includeAttachments)
        return;
    m_includeAttachments = on;
    Q_EMIT includeAttachmentsChanged();
}

QString ImportExportController::formatText() const
{
    return m_includeAttachments ? QStringLiteral("Export als ZIP-Datei") : QStringLiteral("Export als JSON-Datei");
}

QUrl ImportExportController::proposedFolder() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location is not an existing folder.
    return QUrl::fromLocalFile(QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

void ImportExportController::setExporting(bool on)
{
    if (on == m_exporting)
        return;
    m_exporting = on;
    Q_EMIT exportingChanged();
}

void ImportExportController::setImporting(bool on)
{
    if (on == m_importing)
        return;
    m_importing = on;
    Q_EMIT importingChanged();
}

void ImportExportController::exportSave()
{
    runExport(Kind::Save);
}

void ImportExportController::exportShare()
{
    runExport(Kind::Share);
}

void ImportExportController::exportCsv()
{
    runExport(Kind::Csv);
}

void ImportExportController::exportShotsCsv()
{
    runExport(Kind::ShotsCsv);
}

QCoro::Task<void> ImportExportController::runExport(Kind kind)
{
    // A second export while one is pending, or one without a provider, does nothing.
    if (m_exporting || !provider())
        co_return;
    QPointer<ImportExportController> self(this);
    // The kind is kept for failExport, which picks its prefix from it.
    m_kind = kind;
    setExporting(true);
    followProgress();
    try {
        // Read on the database's thread, packed on one of its own (held in a variable: g++ 12
        // mishandles temporaries that live across a co_await).
        const WorkProgress::Report report = m_work->part(0, 1);
        QCoro::Task<BackupArchive::Payload> building =
            kind == Kind::Csv || kind == Kind::ShotsCsv
                ? BackupService::buildCsv(*provider(), kind == Kind::ShotsCsv, report)
                : BackupService::buildExport(*provider(), m_includeAttachments, report);
        // The controller waits here until the payload is built off the window's thread.
        BackupArchive::Payload payload = co_await std::move(building);
        if (!self)
            co_return;
        // The payload waits here until saveTo or cancelExport. exporting stays true the whole
        // time, which save() requires.
        m_pending = std::move(payload);
        endProgress();
        // The two branches differ only in the dialog title.
        if (kind == Kind::Share) {
            // No share sheet on the desktop: the user picks where the backup goes, and it is
            // written there as "Speichern" does. Nothing lands in the shared temporary folder,
            // where another user could read it or plant a link under its name.
            Q_EMIT saveRequested(QStringLiteral("Ringfolio – Datensicherung"), m_pending.fileName,
                                 nameFilterOf(m_pending.fileName));
        } else {
            Q_EMIT saveRequested(QStringLiteral("Exportdatei speichern"), m_pending.fileName,
                                 nameFilterOf(m_pending.fileName));
        }
    } catch (const std::exception &error) {
        // failExport shows the reason and then clears the export state through cancelExport.
        if (self)
            failExport(errorDisplayText(error));
    }
}

void ImportExportController::failExport(const QString &reason)
{
    // A share that fails reads "Export fehlgeschlagen"; every other kind reads "Speichern
    // fehlgeschlagen".
    const QString prefix = m_kind == Kind::Share ? QStringLiteral("Export fehlgeschlagen: ")
                                                 : QStringLiteral("Speichern fehlgeschlagen: ");
    Q_EMIT notice(prefix + reason, QStringLiteral("error"));
    cancelExport();
}

void ImportExportController::saveTo(const QUrl &target)
{
    // A URL that is not a local file is passed on as its full text.
    save(target.isLocalFile() ? target.toLocalFile() : target.toString());
}

QCoro::Task<void> ImportExportController::save(QString path)
{
    // Writing needs a built payload and no write already running.
    if (!m_exporting || m_saving || m_pending.fileName.isEmpty())
        co_return;
    QPointer<ImportExportController> self(this);
    // While this is set, cancelExport returns at once, so the payload is not dropped during the
    // write.
    m_saving = true;
    followProgress();
    QString failure;
    try {
        // The bytes go with the writer, which also lets them go: freeing a backup of a gigabyte
        // takes the window a noticeable moment.
        QCoro::Task<void> writing = BackupService::writeFile(path, std::move(m_pending.bytes), m_work->part(0, 1));
        co_await std::move(writing);
    } catch (const std::exception &error) {
        // The error is only kept as text here, so the steps after the wait run the same way for
        // success and failure.
        failure = errorDisplayText(error);
    }
    if (!self)
        co_return;
    // m_saving must be false before failExport, or the cancelExport it calls would return early
    // and leave the export open.
    m_saving = false;
    endProgress();
    if (failure.isEmpty()) {
        // The notice names only the file, not its folder; cancelExport then ends the export.
        Q_EMIT notice(QStringLiteral("Gespeichert: ") + QFileInfo(path).fileName(), QStringLiteral("success"));
        cancelExport();
    } else {
        failExport(failure);
    }
}

void ImportExportController::cancelExport()
{
    if (m_saving)
        return; // the file is being written: it ends on its own
    // Drops the payload, stops polling and clears the busy flag.
    m_pending = {};
    m_progressTimer.stop();
    setExporting(false);
}

void ImportExportController::chooseImportFile(const QUrl &file)
{
    // A choice made while a restore runs is ignored.
    if (m_importing)
        return;
    // The path is held until confirmImport. A URL that is not a local file is kept as its text.
    m_importPath = file.isLocalFile() ? file.toLocalFile() : file.toString();
    Q_EMIT confirmImportRequested();
}

void ImportExportController::confirmImport()
{
    // Without a chosen file, confirming does nothing.
    if (!m_importPath.isEmpty())
        importFile(m_importPath);
}

QCoro::Task<void> ImportExportController::importFile(QString path)
{
    if (m_importing || !provider())
        co_return;
    QPointer<ImportExportController> self(this);
    QPointer<AppProvider> state(provider());
    const QString attachmentsDir = m_attachmentsDir;
    setImporting(true);
    followProgress();
    QString failure;
    QString partly;
    BackupService::RestoreSummary summary;
    try {
        QCoro::Task<BackupService::RestoreSummary> restoring =
            BackupService::restoreFile(*state, path, attachmentsDir, m_work->part(0, 1));
        summary = co_await std::move(restoring);
    } catch (const BackupService::AttachmentsNotMovedError &error) {
        partly = error.message(); // the results are stored: not "fehlgeschlagen"
    } catch (const std::exception &error) {
        failure = errorDisplayText(error);
    }
    if (!self)
        co_return;
    endProgress();
    // A partial result wins over the others, then success, then failure.
    if (!partly.isEmpty())
        Q_EMIT notice(QStringLiteral("Import teilweise erfolgreich: ") + partly, QStringLiteral("partial"));
    else if (failure.isEmpty())
        Q_EMIT notice(importDoneText(summary.results) + BackupService::droppedPathsNote(summary.droppedPaths),
                      QStringLiteral("success"));
    else
        Q_EMIT notice(QStringLiteral("Import fehlgeschlagen: ") + failure, QStringLiteral("error"));
    // importing is cleared only after the notice has been sent.
    setImporting(false);
}
