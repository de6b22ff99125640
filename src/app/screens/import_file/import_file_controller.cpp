#include "import_file_controller.h"

#include "platform/app_paths.h"
#include "platform/native_path.h"
#include "ringfolio_error.h"
#include "services/meyton_import_service.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <chrono>

ImportFileController::ImportFileController(QObject *parent)
    : ScreenController(NoInput, parent) // only stores
    , m_copyFolder(AppPaths::attachmentsDirectory())
{
}

QString ImportFileController::filePath() const
{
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
    return m_chosen.isEmpty() ? QString() : QStringLiteral("%1 PDF-Dateien").arg(m_chosen.size());
}

QString ImportFileController::fileSubtitle() const
{
    if (m_chosen.size() == 1)
        return m_chosen.first().path;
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
    m_importing = true;
    m_error.clear();
    m_done = 0;
    m_total = int(m_queue.size());
    Q_EMIT stateChanged();

    QList<File> imported;
    QList<QPair<File, QString>> failures;
    QStringList withoutPositions; // stored, but the drawing could not be read
    while (true) {
        // Parsing and storing run on this thread: between files the window gets to draw the
        // progress and to take further drops.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self) // the screen was left; the remaining files are not imported
            co_return;
        if (m_queue.isEmpty())
            break;
        const File file = m_queue.takeFirst();
        QString failure;
        try {
            // A dropped file of another kind is reported, not skipped.
            if (!file.path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                throw RingfolioError(QStringLiteral("Keine PDF-Datei"), file.path);
            AppProvider *state = provider();
            if (!state)
                throw RingfolioError(QStringLiteral("Die Anwendung ist nicht bereit"));
            const auto stored = co_await MeytonImportService::importNativeFile(file.nativePath, m_copyFolder, *state);
            if (stored.positionsUnreadable)
                withoutPositions << file.name;
        } catch (const std::exception &e) {
            failure = errorDisplayText(e);
        }
        if (!self) // the screen was left; the remaining files are not imported
            co_return;
        if (failure.isEmpty())
            imported << file;
        else
            failures.append({file, failure});
        ++m_done;
        Q_EMIT stateChanged();
    }
    finish(imported, failures, withoutPositions);
}

void ImportFileController::finish(const QList<File> &imported, const QList<QPair<File, QString>> &failures,
                                  const QStringList &withoutPositions)
{
    // A sheet stored without positions says so in the notice.
    const QString positionsNote =
        withoutPositions.isEmpty() ? QString()
        : imported.size() == 1     ? QStringLiteral(" (%1)").arg(MeytonImportService::positionsUnreadableNote())
                                   : QStringLiteral(" (%1 ohne Trefferlagen: die Zeichnung ist nicht lesbar)")
                                         .arg(withoutPositions.size());
    const qsizetype total = imported.size() + failures.size();
    // The failed files stay chosen, so that the import can be repeated.
    m_chosen.clear();
    for (const auto &failure : failures)
        m_chosen << failure.first;
    m_importing = false;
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
        QStringList lines{QStringLiteral("Fehler:")};
        for (const auto &failure : failures)
            lines << failure.first.name + QStringLiteral(": ") + failure.second;
        m_error = lines.join(QLatin1Char('\n'));
        Q_EMIT notice(QStringLiteral("%1 importiert, %2 fehlgeschlagen").arg(imported.size()).arg(failures.size())
                          + positionsNote,
                      imported.isEmpty() ? QStringLiteral("error") : QStringLiteral("partial"));
    }
    Q_EMIT stateChanged();
}
