/*
 * Owns a WatchedFolder built over the app provider once one is set, keeps its folder in line with
 * the settings, and turns the watcher's signals into notices for the bottom of the window.
 * providerSet rebuilds the watcher and wires its progress, burst-end and availability signals.
 * refresh and providerSet both go through follow, which hands the settings' folder to the watcher.
 * showProgress thins out progress notices, and summary builds the text and kind shown once a burst
 * is done.
 */
#include "watched_folder_controller.h"

#include "platform/app_paths.h"
#include "services/meyton_import_service.h"

#include <QFileInfo>

namespace {

// Failed files named in one notice; the rest are counted.
constexpr qsizetype namedFailures = 3;

// Names at most namedFailures files, by file name with their error text, then adds one line
// counting the rest; five failures give three named lines and "… und 2 weitere".
QString failureList(const QList<WatchedFolder::FileOutcome> &failures)
{
    QStringList lines;
    for (qsizetype i = 0; i < failures.size() && i < namedFailures; ++i)
        lines << QFileInfo(failures.at(i).path).fileName() + QStringLiteral(": ") + failures.at(i).display;
    if (failures.size() > namedFailures)
        lines << QStringLiteral("… und %1 weitere").arg(failures.size() - namedFailures);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

WatchedFolderController::WatchedFolderController(QObject *parent)
    : ScreenController(Settings, parent)
{
}

WatchedFolderController::~WatchedFolderController() = default;

QString WatchedFolderController::folder() const
{
    return m_watcher ? m_watcher->folder() : QString();
}

void WatchedFolderController::providerSet()
{
    // The old watcher is destroyed before a new one is made; without a provider none is made and
    // folder() stays empty.
    m_watcher.reset();
    if (AppProvider *state = provider()) {
        m_watcher = std::make_unique<WatchedFolder>(*state, *state, AppPaths::attachmentsDirectory());
        connect(m_watcher.get(), &WatchedFolder::progress, this, &WatchedFolderController::showProgress);
        connect(m_watcher.get(), &WatchedFolder::burstFinished, this, [this](const WatchedFolder::Burst &burst) {
            const auto [text, kind] = summary(burst);
            // A burst with failures keeps its notice up for 8000 ms so the file list can be read;
            // 0 asks for the usual duration.
            Q_EMIT notice(text, kind, burst.failures.isEmpty() ? 0 : 8000);
        });
        connect(m_watcher.get(), &WatchedFolder::availableChanged, this, [this](bool available) {
            if (available)
                Q_EMIT notice(QStringLiteral("Der überwachte Ordner ist wieder erreichbar"), QStringLiteral("success"), 0);
            else
                Q_EMIT notice(QStringLiteral("Der überwachte Ordner ist nicht erreichbar: ") + m_watcher->folder(),
                              QStringLiteral("error"), 0);
        });
    }
    // Applies the settings' folder at once, so a provider with loaded settings is watched without
    // waiting for a refresh.
    follow();
}

void WatchedFolderController::refresh(Inputs changed)
{
    if (changed & Settings)
        follow();
}

void WatchedFolderController::follow()
{
    if (!m_watcher)
        return;
    // Until the first load the settings are the defaults, which name no folder.
    const QString wanted = provider()->settings().watchedFolder;
    const QString before = m_watcher->folder();
    m_watcher->setFolder(wanted);
    // Compares what the watcher reports before and after, so setting the same folder again emits
    // nothing.
    if (m_watcher->folder() != before)
        Q_EMIT folderChanged();
}

void WatchedFolderController::showProgress(qint64 done, qint64 total)
{
    // A few times a second at most: a burst of a thousand sheets is one notice that counts up.
    if (total < progressFrom || done >= total)
        return;
    // Notices come at most every 100 ms, but done == 0 always passes; with total 50 and calls at
    // done 0, 1, 2 within 20 ms only the first shows. Bursts under progressFrom and the final
    // count are left to the summary.
    if (m_lastProgress.isValid() && m_lastProgress.elapsed() < 100 && done > 0)
        return;
    m_lastProgress.start();
    Q_EMIT notice(QStringLiteral("Überwachter Ordner: %1 von %2 Ergebnislisten importiert …").arg(done).arg(total),
                  QStringLiteral("info"), 60000);
}

std::pair<QString, QString> WatchedFolderController::summary(const WatchedFolder::Burst &burst)
{
    QString positions;
    // One imported sheet without positions gets the service's single-sheet note, more get a count.
    // No failures gives "success", no imports gives "error", else "partial": 4 imported and 1
    // failed read summaryText(4) + ", 1 fehlgeschlagen:" and the list.
    if (burst.withoutPositions == 1 && burst.imported == 1)
        positions = QStringLiteral(" (%1)").arg(MeytonImportService::positionsUnreadableNote());
    else if (burst.withoutPositions > 0)
        positions = QStringLiteral(" (%1 ohne Trefferlagen: die Zeichnung ist nicht lesbar)").arg(burst.withoutPositions);
    if (burst.failures.isEmpty())
        return {WatchedFolder::summaryText(burst.imported) + positions, QStringLiteral("success")};
    if (burst.imported == 0)
        return {QStringLiteral("Aus dem überwachten Ordner nicht importiert:\n") + failureList(burst.failures),
                QStringLiteral("error")};
    return {WatchedFolder::summaryText(burst.imported) + positions
                + QStringLiteral(", %1 fehlgeschlagen:\n").arg(burst.failures.size()) + failureList(burst.failures),
            QStringLiteral("partial")};
}
