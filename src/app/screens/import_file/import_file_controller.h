#pragma once

#include "screen_controller.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The "Datei öffnen" screen: the chosen result-sheet PDFs and their import as one batch of the
// import service (read ahead off this thread, stored one after another). One file behaves as a single import (notice "Importiert: NAME",
// error card "Fehler: ..."); several, from the dialog or dropped on the window, show a progress
// and end in one notice with the counts, the failed files listed in the error card.
class ImportFileController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int fileCount READ fileCount NOTIFY stateChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY stateChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    Q_PROPERTY(QString fileTitle READ fileTitle NOTIFY stateChanged)
    Q_PROPERTY(QString fileSubtitle READ fileSubtitle NOTIFY stateChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(int progressDone READ progressDone NOTIFY stateChanged)
    Q_PROPERTY(int progressTotal READ progressTotal NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(QString copyFolder READ copyFolder WRITE setCopyFolder NOTIFY stateChanged)

public:
    explicit ImportFileController(QObject *parent = nullptr);

    int fileCount() const { return int(m_chosen.size()); }
    // The first chosen file (the one file of a single import).
    QString filePath() const;
    QString fileName() const;
    // Card texts: the file name and its path, or "N PDF-Dateien" and the names.
    QString fileTitle() const;
    QString fileSubtitle() const;
    bool importing() const { return m_importing; }
    QString error() const { return m_error; }
    int progressDone() const { return m_done; }
    int progressTotal() const { return m_total; }
    QString progressText() const;
    // Where a sheet whose file name is not UTF-8 is copied to be imported (the attachments folder;
    // see MeytonImportService::importNativeFile).
    QString copyFolder() const { return m_copyFolder; }
    void setCopyFolder(const QString &folder);

    // The files picked in the dialog replace the chosen ones; the error is cleared.
    Q_INVOKABLE void chooseFiles(const QList<QUrl> &files);
    // The close button of the card: no file, no error.
    Q_INVOKABLE void clearFile();
    // Imports the chosen files; nothing happens without one or while an import runs.
    Q_INVOKABLE void startImport();
    // Files dropped on the window are imported at once; during an import they join its queue.
    Q_INVOKABLE void importDropped(const QList<QUrl> &files);

Q_SIGNALS:
    void stateChanged();
    // kind: "success", "error" or "partial"
    void notice(const QString &text, const QString &kind);

private:
    struct File
    {
        QString path; // as text, for the card and the messages
        QString name;
        QByteArray nativePath; // the bytes of the name, which a dropped file's URL keeps
    };
    static File fileOf(const QUrl &url);
    QCoro::Task<void> runImport();
    void finish(const QList<File> &imported, const QList<QPair<File, QString>> &failures,
                const QStringList &withoutPositions);

    QString m_copyFolder;
    QList<File> m_chosen;
    QList<File> m_queue;
    bool m_importing = false;
    QString m_error;
    int m_done = 0;
    int m_total = 0;
};
