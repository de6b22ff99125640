#include "ergebnis_anhang_controller.h"

#include "platform/file_share.h"
#include "ringfolio_error.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QStringList>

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
    if (!m_opened.pdfPath)
        return false;
    if (kind() != QLatin1String("image"))
        return QFileInfo(*m_opened.pdfPath).isFile();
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
    try {
        FileShare::saveCopy(*m_opened.pdfPath, target.toLocalFile());
        Q_EMIT notice(QStringLiteral("Gespeichert: ") + QFileInfo(target.toLocalFile()).fileName(),
                      QStringLiteral("success"));
    } catch (const std::exception &e) {
        Q_EMIT notice(QStringLiteral("Fehler: ") + errorDisplayText(e), QStringLiteral("error"));
    }
}
