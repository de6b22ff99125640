#pragma once

#include "models/scheibe.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The "Anhang" tab of the result detail: the file attached to the result the screen was opened
// with (a picture or a PDF), and "Speichern unter". It reads only that record, not the state.
class ErgebnisAnhangController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A QVariant holding the Scheibe the screen is opened for.
    Q_PROPERTY(QVariant scheibe READ scheibe WRITE setScheibe NOTIFY scheibeChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY scheibeChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY scheibeChanged)
    Q_PROPERTY(QString name READ name NOTIFY scheibeChanged)
    Q_PROPERTY(bool readable READ readable NOTIFY scheibeChanged)
    Q_PROPERTY(QUrl proposedSaveFolder READ proposedSaveFolder CONSTANT)
    Q_PROPERTY(QUrl proposedSaveUrl READ proposedSaveUrl NOTIFY scheibeChanged)

public:
    explicit ErgebnisAnhangController(QObject *parent = nullptr);

    QVariant scheibe() const;
    void setScheibe(const QVariant &scheibe);
    void setOpened(const Scheibe &scheibe);

    // "none", "image" (jpg, jpeg, png, gif, webp, bmp in any letter case) or "pdf" (anything else).
    QString kind() const { return kindOf(m_opened.pdfPath); }
    static QString kindOf(const std::optional<QString> &path);
    QUrl url() const;
    QString name() const;
    // A PDF or picture file (AttachmentFile) that, for a picture, an image reader can decode (the
    // PDF viewer checks the rest).
    bool readable() const;
    // The save dialog starts in the user's documents folder with the attachment's own name.
    QUrl proposedSaveFolder() const;
    QUrl proposedSaveUrl() const;

    // Copies the attachment to the file the user chose in the save dialog, off the UI thread;
    // only a PDF or a picture is copied (FileShare::saveCopy). The outcome comes as notice().
    Q_INVOKABLE void saveTo(const QUrl &target);

Q_SIGNALS:
    void scheibeChanged();
    void notice(const QString &text, const QString &kind);

private:
    QCoro::Task<void> saveCopy(QString source, QString target);

    Scheibe m_opened;
    bool m_hasOpened = false;
};
