#pragma once

#include "screen_controller.h"
#include "services/watched_folder.h"

#include <QElapsedTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The watched folder of the settings for the main window: watches the folder the settings name
// (from the first load on, and anew whenever it is changed or cleared) and tells the window what
// to show at the bottom: the progress of a big burst, one summary after each burst ("5 Ergebnisse
// aus dem überwachten Ordner importiert", the failed files with their errors), and a folder that
// went away or is back. Lives as long as the main window.
class WatchedFolderController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)

public:
    // From this many sheets on, a burst shows its progress.
    static constexpr qint64 progressFrom = 10;

    explicit WatchedFolderController(QObject *parent = nullptr);
    ~WatchedFolderController() override;

    // The folder watched now (empty: none).
    QString folder() const;

    // The summary notice of a burst: text and kind ("success", "partial" or "error").
    static std::pair<QString, QString> summary(const WatchedFolder::Burst &burst);

Q_SIGNALS:
    void folderChanged();
    // kind: "success", "error", "partial" or "info"; durationMs 0: the usual 4 seconds
    void notice(const QString &text, const QString &kind, int durationMs);

protected:
    void providerSet() override;
    void refresh(Inputs changed) override;

private:
    void follow();
    void showProgress(qint64 done, qint64 total);

    std::unique_ptr<WatchedFolder> m_watcher;
    QElapsedTimer m_lastProgress;
};
