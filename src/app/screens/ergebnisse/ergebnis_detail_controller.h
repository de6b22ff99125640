#pragma once

#include "ergebnis_detail_data.h"
#include "serien_list_model.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "providers/app_provider.h"

// State of the result detail screen for the result it was opened with: the loaded series and
// shots, the series filter, and every text and list the tabs show. The title and the overview
// follow the stored record as the application state reloads it; the series and attachment tabs
// keep the record the screen was opened with.
class ErgebnisDetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppProvider *provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(QVariant scheibe READ scheibe WRITE setScheibe NOTIFY scheibeChanged)

    Q_PROPERTY(QStringList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(QVariantList personRows READ personRows NOTIFY currentChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY currentChanged)
    Q_PROPERTY(QVariantList figureRows READ figureRows NOTIFY currentChanged)
    Q_PROPERTY(QString currentTargetType READ currentTargetType NOTIFY currentChanged)
    Q_PROPERTY(QColor targetFillColor READ targetFillColor NOTIFY currentChanged)
    Q_PROPERTY(QColor shotColor10 READ shotColor10 NOTIFY currentChanged)
    Q_PROPERTY(QColor shotColor9 READ shotColor9 NOTIFY currentChanged)
    Q_PROPERTY(QColor shotColor8 READ shotColor8 NOTIFY currentChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadedChanged)
    Q_PROPERTY(bool hasSerien READ hasSerien NOTIFY loadedChanged)
    Q_PROPERTY(bool hasPositions READ hasPositions NOTIFY loadedChanged)
    Q_PROPERTY(QList<Treffer> allTreffer READ allTreffer NOTIFY loadedChanged)
    Q_PROPERTY(QHash<qint64, qint64> shotNumbers READ shotNumbers NOTIFY loadedChanged)
    Q_PROPERTY(QList<Treffer> filteredTreffer READ filteredTreffer NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY selectionChanged)
    Q_PROPERTY(SerienListModel *serien READ serien CONSTANT)
    Q_PROPERTY(QString openedTargetType READ openedTargetType NOTIFY scheibeChanged)
    Q_PROPERTY(QString firstColumnHeader READ firstColumnHeader NOTIFY scheibeChanged)
    Q_PROPERTY(QString secondColumnHeader READ secondColumnHeader NOTIFY scheibeChanged)

    Q_PROPERTY(QString attachmentKind READ attachmentKind NOTIFY scheibeChanged)
    Q_PROPERTY(QUrl attachmentUrl READ attachmentUrl NOTIFY scheibeChanged)
    Q_PROPERTY(QString attachmentName READ attachmentName NOTIFY scheibeChanged)
    Q_PROPERTY(bool attachmentReadable READ attachmentReadable NOTIFY scheibeChanged)
    Q_PROPERTY(QUrl proposedSaveFolder READ proposedSaveFolder CONSTANT)
    Q_PROPERTY(QUrl proposedSaveUrl READ proposedSaveUrl NOTIFY scheibeChanged)

public:
    explicit ErgebnisDetailController(QObject *parent = nullptr);

    AppProvider *provider() const { return m_provider; }
    void setProvider(AppProvider *provider);
    // A QVariant holding the Scheibe the screen is opened for.
    QVariant scheibe() const;
    void setScheibe(const QVariant &scheibe);
    void setOpened(const Scheibe &scheibe);

    const Scheibe &opened() const { return m_opened; }
    // The stored record with the opened id, or the opened record once it is gone.
    const Scheibe &current() const { return m_current; }
    const ErgebnisDetailData &data() const { return m_data; }

    QStringList tabs() const;
    QString title() const;
    QVariantList personRows() const;
    QString resultText() const;
    QVariantList figureRows() const;
    QString currentTargetType() const { return m_current.targetType; }
    QColor targetFillColor() const;
    QColor shotColor10() const;
    QColor shotColor9() const;
    QColor shotColor8() const;

    bool loading() const { return !m_data.loaded(); }
    bool hasSerien() const { return m_data.loaded() && !m_data.serien->isEmpty(); }
    bool hasPositions() const { return m_hasPositions; }
    QList<Treffer> allTreffer() const { return m_allTreffer; }
    QHash<qint64, qint64> shotNumbers() const { return m_shotNumbers; }
    QList<Treffer> filteredTreffer() const { return m_filteredTreffer; }
    QVariantList chips() const;
    SerienListModel *serien() { return &m_serien; }
    QString openedTargetType() const { return m_opened.targetType; }
    QString firstColumnHeader() const;
    QString secondColumnHeader() const;

    // "none", "image" (jpg, jpeg, png, gif, webp, bmp in any letter case) or "pdf" (anything else).
    QString attachmentKind() const;
    static QString attachmentKindOf(const std::optional<QString> &path);
    QUrl attachmentUrl() const;
    QString attachmentName() const;
    // A picture attachment that an image reader can decode; PDFs are checked by the viewer.
    bool attachmentReadable() const;
    // The save dialog starts in the user's documents folder with the attachment's own name.
    QUrl proposedSaveFolder() const;
    QUrl proposedSaveUrl() const;

    // Chip 0 is "Alle"; chip i is the i-th series.
    Q_INVOKABLE void chooseChip(int index);

    // Reads the series and shots again (after a change in the database view).
    Q_INVOKABLE void reload();

    // Deletes the result; on success closeRequested() follows while the screen still exists.
    QCoro::Task<void> deleteResult();
    Q_INVOKABLE void requestDelete();

    // Copies the attachment to the file the user chose in the save dialog.
    Q_INVOKABLE void saveAttachmentTo(const QUrl &target);

Q_SIGNALS:
    void providerChanged();
    void scheibeChanged();
    void tabsChanged();
    void currentChanged();
    void loadedChanged();
    void selectionChanged();
    void closeRequested();
    void notice(const QString &text, const QString &kind);

private:
    void scheduleLoad();
    void load();
    void onProviderChanged();
    void updateCurrent();
    void updateSelection();

    QPointer<AppProvider> m_provider;
    Scheibe m_opened;
    bool m_hasOpened = false;
    Scheibe m_current;
    bool m_loadScheduled = false;
    bool m_devMode = false;

    ErgebnisDetailData m_data;
    bool m_hasPositions = false;
    QList<Treffer> m_allTreffer;
    QList<Treffer> m_filteredTreffer;
    QHash<qint64, qint64> m_shotNumbers;
    SerienListModel m_serien;
};
