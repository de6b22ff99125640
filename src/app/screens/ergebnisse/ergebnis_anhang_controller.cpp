#include "ergebnis_anhang_controller.h"

#include "off_thread.h"
#include "platform/attachment_file.h"
#include "platform/file_share.h"
#include "ringfolio_error.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

namespace {

// A copy of an attachment (at most a sheet's size) ends far within this, also on a slow disk.
constexpr std::chrono::seconds saveLimit{120};

} // namespace

ErgebnisAnhangController::ErgebnisAnhangController(QObject *parent)
    : QObject(parent)
{
}

QVariant ErgebnisAnhangController::scheibe() const
{
    return m_hasOpened ? QVariant::fromValue(m_opened) : QVariant();
}

void ErgebnisAnhangController::setScheibe(const QVariant &scheibe)
{
    if (scheibe.canConvert<Scheibe>())
        setOpened(scheibe.value<Scheibe>());
}

void ErgebnisAnhangController::setOpened(const Scheibe &scheibe)
{
    m_opened = scheibe;
    m_hasOpened = true;
    Q_EMIT scheibeChanged();
}

QString ErgebnisAnhangController::kindOf(const std::optional<QString> &path)
{
    if (!path)
        return QStringLiteral("none");
    const qsizetype dot = path->lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path->mid(dot + 1).toLower();
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    return images.contains(extension) ? QStringLiteral("image") : QStringLiteral("pdf");
}

QUrl ErgebnisAnhangController::url() const
{
    return m_opened.pdfPath ? QUrl::fromLocalFile(*m_opened.pdfPath) : QUrl();
}

QString ErgebnisAnhangController::name() const
{
    return m_opened.pdfPath ? FileShare::proposedName(*m_opened.pdfPath) : QString();
}

bool ErgebnisAnhangController::readable() const
{
    // A path at a device, a FIFO or a foreign file is not shown: checked without opening anything
    // but a regular file, and without waiting.
    if (!m_opened.pdfPath || !AttachmentFile::isAcceptable(*m_opened.pdfPath))
        return false;
    if (kind() != QLatin1String("image"))
        return true;
    QImageReader reader(*m_opened.pdfPath);
    return reader.canRead();
}

QUrl ErgebnisAnhangController::proposedSaveFolder() const
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QUrl ErgebnisAnhangController::proposedSaveUrl() const
{
    if (!m_opened.pdfPath)
        return {};
    return QUrl::fromLocalFile(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name()));
}

void ErgebnisAnhangController::saveTo(const QUrl &target)
{
    if (!m_opened.pdfPath || !target.isLocalFile())
        return;
    saveCopy(*m_opened.pdfPath, target.toLocalFile());
}

QCoro::Task<void> ErgebnisAnhangController::saveCopy(QString source, QString target)
{
    QPointer<ErgebnisAnhangController> self(this);
    QString failure;
    try {
        // The copy reads and writes files of up to a sheet's size: never on the UI thread. (The
        // task is held in a variable: g++ 12 mishandles temporaries that live across a co_await.)
        QCoro::Task<bool> copying = OffThread::run<bool>(
            [source, target] {
                FileShare::saveCopy(source, target);
                return true;
            },
            saveLimit, RingfolioError(QStringLiteral("Das Speichern dauert zu lange."), target));
        co_await std::move(copying);
    } catch (const std::exception &e) {
        failure = errorDisplayText(e);
    }
    if (!self)
        co_return;
    if (failure.isEmpty())
        Q_EMIT notice(QStringLiteral("Gespeichert: ") + QFileInfo(target).fileName(), QStringLiteral("success"));
    else
        Q_EMIT notice(QStringLiteral("Fehler: ") + failure, QStringLiteral("error"));
}
