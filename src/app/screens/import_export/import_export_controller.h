#pragma once

#include "screen_controller.h"
#include "services/backup_archive.h"
#include "work_progress.h"

#include <QCoroTask>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

// State of the "Import / Export" screen: the switch, the two busy flags with the share done of the
// running step, and the export and import runs. The dialogs live in QML: the controller asks for
// them with a signal and continues with what the user chose (or cancelExport when the dialog was
// dismissed). Reading, packing, unpacking and writing run off the window's thread; their progress
// is read from the work at most every 50 ms.
class ImportExportController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(bool includeAttachments READ includeAttachments WRITE setIncludeAttachments NOTIFY includeAttachmentsChanged)
    Q_PROPERTY(QString formatText READ formatText NOTIFY includeAttachmentsChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(QUrl proposedFolder READ proposedFolder CONSTANT)
    Q_PROPERTY(QString importQuestion READ importQuestion NOTIFY countChanged)
    // The share done of the running export step (building, then writing) or restore, 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    explicit ImportExportController(QObject *parent = nullptr);

    QString countText() const;
    // The sentence of the question before a restore: what happens to results already stored with
    // the same Scheiben-ID (replaced, or kept beside when duplicates are allowed).
    QString importQuestion() const;
    // "Import erfolgreich" with the number of restored results.
    static QString importDoneText(int count);
    bool includeAttachments() const { return m_includeAttachments; }
    void setIncludeAttachments(bool on);
    QString formatText() const;
    bool exporting() const { return m_exporting; }
    bool importing() const { return m_importing; }
    QUrl proposedFolder() const;
    double progress() const { return m_progress; }

    // Where restored attachments go (the documents folder's "attachments"; tests choose another).
    void setAttachmentsDirectory(const QString &dir) { m_attachmentsDir = dir; }

    // "Speichern": builds the backup, then asks for the save dialog (saveRequested).
    Q_INVOKABLE void exportSave();
    // "Teilen": builds the backup, then asks where it goes (saveRequested with the share title).
    Q_INVOKABLE void exportShare();
    // "Als CSV exportieren": the results as a spreadsheet file, then the save dialog.
    Q_INVOKABLE void exportCsv();
    // "Schüsse als CSV exportieren": one row per shot, for plotting groups in a spreadsheet.
    Q_INVOKABLE void exportShotsCsv();
    // The file the user chose in the save or share dialog; written off the window's thread.
    Q_INVOKABLE void saveTo(const QUrl &target);
    QCoro::Task<void> save(QString path);
    // The save or share dialog was dismissed: nothing is written, no notice.
    Q_INVOKABLE void cancelExport();

    // The file chosen in the open dialog; asks the question (confirmImportRequested).
    Q_INVOKABLE void chooseImportFile(const QUrl &file);
    // The question was answered with "Importieren".
    Q_INVOKABLE void confirmImport();
    QCoro::Task<void> importFile(QString path);

    // The pending export (for tests): its name and bytes.
    const BackupArchive::Payload &pending() const { return m_pending; }

Q_SIGNALS:
    void countChanged();
    void includeAttachmentsChanged();
    void exportingChanged();
    void importingChanged();
    void progressChanged();
    // Opens the save dialog with a proposed name and one file type ("JSON-Datei (*.json)").
    void saveRequested(const QString &title, const QString &fileName, const QString &nameFilter);
    void confirmImportRequested();
    void notice(const QString &text, const QString &kind);

protected:
    void refresh(Inputs) override { Q_EMIT countChanged(); }

private:
    enum class Kind { Save, Share, Csv, ShotsCsv };
    QCoro::Task<void> runExport(Kind kind);
    void setExporting(bool on);
    void setImporting(bool on);
    // Ends the export with "… fehlgeschlagen: " and the reason (as errorDisplayText gives it).
    void failExport(const QString &reason);
    // Starts following new work from 0; the report of each step is a part of it.
    void followProgress();
    void showProgress();
    void endProgress();

    bool m_includeAttachments = true;
    bool m_exporting = false;
    bool m_importing = false;
    Kind m_kind = Kind::Save;
    BackupArchive::Payload m_pending;
    QString m_importPath;
    QString m_attachmentsDir;
    bool m_saving = false;
    double m_progress = 0;
    std::shared_ptr<WorkProgress> m_work;
    QTimer m_progressTimer;
};
