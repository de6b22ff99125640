#include "import_export_controller.h"

#include "providers/app_provider.h"
#include "ringfolio_error.h"
#include "services/backup_service.h"
#include "services/csv_export.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <chrono>

namespace {

// Long work runs on this thread; a short pause first lets the busy indicator reach the screen.
constexpr auto paintPause = std::chrono::milliseconds(50);

QString nameFilterOf(const QString &fileName)
{
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1);
    return QStringLiteral("%1-Datei (*.%2)").arg(extension.toUpper(), extension);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path), file.errorString());
}

} // namespace

ImportExportController::ImportExportController(QObject *parent)
    : ScreenController(List | Switches, parent) // the count; the duplicate switch in the question
    , m_attachmentsDir(BackupService::attachmentsDirectory())
{
}

QString ImportExportController::importQuestion() const
{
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
    if (m_exporting || !provider())
        co_return;
    QPointer<ImportExportController> self(this);
    m_kind = kind;
    setExporting(true);
    co_await QCoro::sleepFor(paintPause);
    if (!self || !provider()) {
        if (self)
            setExporting(false);
        co_return;
    }
    try {
        if (kind == Kind::Csv) {
            m_pending = {CsvExport::results(provider()->exportData()),
                         CsvExport::fileName(QDateTime::currentMSecsSinceEpoch())};
        } else if (kind == Kind::ShotsCsv) {
            m_pending = {CsvExport::shots(provider()->exportData()),
                         CsvExport::shotsFileName(QDateTime::currentMSecsSinceEpoch())};
        } else {
            // The attachments are read on a thread of their own (held in a variable: g++ 12
            // mishandles temporaries that live across a co_await).
            QCoro::Task<BackupArchive::Payload> building = BackupService::buildExport(*provider(), m_includeAttachments);
            BackupArchive::Payload payload = co_await std::move(building);
            if (!self)
                co_return;
            m_pending = std::move(payload);
        }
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
        if (self)
            failExport(error);
    }
}

void ImportExportController::failExport(const std::exception &error)
{
    const QString prefix = m_kind == Kind::Share ? QStringLiteral("Export fehlgeschlagen: ")
                                                 : QStringLiteral("Speichern fehlgeschlagen: ");
    Q_EMIT notice(prefix + errorDisplayText(error), QStringLiteral("error"));
    cancelExport();
}

void ImportExportController::saveTo(const QUrl &target)
{
    if (!m_exporting || m_pending.fileName.isEmpty())
        return;
    const QString path = target.isLocalFile() ? target.toLocalFile() : target.toString();
    try {
        writeFile(path, m_pending.bytes);
        Q_EMIT notice(QStringLiteral("Gespeichert: ") + QFileInfo(path).fileName(), QStringLiteral("success"));
        cancelExport();
    } catch (const std::exception &error) {
        failExport(error);
    }
}

void ImportExportController::cancelExport()
{
    m_pending = {};
    setExporting(false);
}

void ImportExportController::chooseImportFile(const QUrl &file)
{
    if (m_importing)
        return;
    m_importPath = file.isLocalFile() ? file.toLocalFile() : file.toString();
    Q_EMIT confirmImportRequested();
}

void ImportExportController::confirmImport()
{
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
    co_await QCoro::sleepFor(paintPause);
    if (!self || !state) {
        if (self)
            setImporting(false);
        co_return;
    }
    QString failure;
    QString partly;
    BackupService::RestoreSummary summary;
    try {
        summary = co_await BackupService::restoreFile(*state, path, attachmentsDir);
    } catch (const BackupService::AttachmentsNotMovedError &error) {
        partly = error.message(); // the results are stored: not "fehlgeschlagen"
    } catch (const std::exception &error) {
        failure = errorDisplayText(error);
    }
    if (!self)
        co_return;
    if (!partly.isEmpty())
        Q_EMIT notice(QStringLiteral("Import teilweise erfolgreich: ") + partly, QStringLiteral("partial"));
    else if (failure.isEmpty())
        Q_EMIT notice(importDoneText(summary.results) + BackupService::droppedPathsNote(summary.droppedPaths),
                      QStringLiteral("success"));
    else
        Q_EMIT notice(QStringLiteral("Import fehlgeschlagen: ") + failure, QStringLiteral("error"));
    setImporting(false);
}
