#include "ergebnis_detail_controller.h"

#include "ringfolio_logging.h"
#include "models/score_text.h"
#include "platform/file_share.h"
#include "providers/app_provider.h"

#include <QFileInfo>
#include <QImageReader>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <QVariantMap>

namespace {

QVariantList toVariantRows(const QList<ErgebnisDetailTexts::Row> &rows)
{
    QVariantList list;
    for (const auto &row : rows)
        list.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
    return list;
}

QColor argb(qint64 value)
{
    return QColor::fromRgba(QRgb(quint32(value)));
}

} // namespace

ErgebnisDetailController::ErgebnisDetailController(QObject *parent)
    : QObject(parent)
{
}

void ErgebnisDetailController::setProvider(AppProvider *provider)
{
    if (provider == m_provider)
        return;
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    if (m_provider) {
        connect(m_provider, &AppProvider::changed, this, &ErgebnisDetailController::onProviderChanged);
        m_devMode = m_provider->devMode();
    }
    updateCurrent();
    scheduleLoad();
    Q_EMIT providerChanged();
    Q_EMIT tabsChanged();
}

QVariant ErgebnisDetailController::scheibe() const
{
    return m_hasOpened ? QVariant::fromValue(m_opened) : QVariant();
}

void ErgebnisDetailController::setScheibe(const QVariant &scheibe)
{
    if (!scheibe.canConvert<Scheibe>())
        return;
    setOpened(scheibe.value<Scheibe>());
}

void ErgebnisDetailController::setOpened(const Scheibe &scheibe)
{
    m_opened = scheibe;
    m_hasOpened = true;
    m_data = {};
    updateCurrent();
    updateSelection();
    Q_EMIT scheibeChanged();
    Q_EMIT loadedChanged();
    scheduleLoad();
}

void ErgebnisDetailController::scheduleLoad()
{
    if (m_loadScheduled || !m_provider || !m_hasOpened || m_data.loaded())
        return;
    m_loadScheduled = true;
    // Loaded after the screen has been built, so its first frame does not wait for the database.
    QTimer::singleShot(0, this, [this] {
        m_loadScheduled = false;
        load();
    });
}

void ErgebnisDetailController::load()
{
    if (!m_provider || !m_opened.id)
        return;
    ErgebnisDetailData data;
    try {
        const QList<Serie> serien = m_provider->getSerienForScheibe(*m_opened.id);
        for (const Serie &serie : serien) {
            if (serie.id)
                data.trefferBySerie.insert(*serie.id, m_provider->db().getTrefferForSerie(*serie.id));
        }
        data.serien = serien;
    } catch (const std::exception &e) {
        // The screen stays in its loading state; the reason goes to the log only.
        qCInfo(lcDetail) << "Serien konnten nicht geladen werden:" << e.what();
        return;
    }
    data.selectedSerien = m_data.selectedSerien;
    m_data = std::move(data);
    // A reload keeps the chosen series that still exist.
    QSet<qint64> known;
    for (const Serie &serie : *m_data.serien) {
        if (serie.id)
            known.insert(*serie.id);
    }
    m_data.selectedSerien.intersect(known);

    m_hasPositions = m_data.hasPositions();
    m_allTreffer = m_data.allTreffer();
    m_shotNumbers = m_data.globalShotNumbers();
    m_serien.setSerien(m_data, m_opened.scoringFormat);
    Q_EMIT loadedChanged();
    updateSelection();
}

void ErgebnisDetailController::reload()
{
    load();
}

void ErgebnisDetailController::onProviderChanged()
{
    updateCurrent();
    if (m_provider && m_provider->devMode() != m_devMode) {
        m_devMode = m_provider->devMode();
        Q_EMIT tabsChanged();
    }
}

void ErgebnisDetailController::updateCurrent()
{
    m_current = m_opened;
    if (m_provider && m_opened.id) {
        for (const Scheibe &s : m_provider->scheiben()) {
            if (s.id == m_opened.id) {
                m_current = s;
                break;
            }
        }
    }
    Q_EMIT currentChanged();
}

void ErgebnisDetailController::updateSelection()
{
    m_filteredTreffer = m_data.filteredTreffer();
    Q_EMIT selectionChanged();
}

QStringList ErgebnisDetailController::tabs() const
{
    QStringList tabs{QStringLiteral("Übersicht"), QStringLiteral("Serien"), QStringLiteral("Anhang")};
    if (m_devMode)
        tabs.append(QStringLiteral("DB"));
    return tabs;
}

QString ErgebnisDetailController::title() const
{
    return m_hasOpened ? ErgebnisDetailTexts::title(m_current) : QString();
}

QVariantList ErgebnisDetailController::personRows() const
{
    return m_hasOpened ? toVariantRows(ErgebnisDetailTexts::personRows(m_current)) : QVariantList();
}

QString ErgebnisDetailController::resultText() const
{
    return m_hasOpened ? ScoreText::of(m_current) : QString();
}

QVariantList ErgebnisDetailController::figureRows() const
{
    return m_hasOpened ? toVariantRows(ErgebnisDetailTexts::figureRows(m_current)) : QVariantList();
}

QColor ErgebnisDetailController::targetFillColor() const
{
    return argb(m_provider ? m_provider->settings().targetFillColor : AppSettings().targetFillColor);
}

QColor ErgebnisDetailController::shotColor10() const
{
    return argb(m_provider ? m_provider->settings().shotColor10 : AppSettings().shotColor10);
}

QColor ErgebnisDetailController::shotColor9() const
{
    return argb(m_provider ? m_provider->settings().shotColor9 : AppSettings().shotColor9);
}

QColor ErgebnisDetailController::shotColor8() const
{
    return argb(m_provider ? m_provider->settings().shotColor8 : AppSettings().shotColor8);
}

QVariantList ErgebnisDetailController::chips() const
{
    QVariantList chips;
    chips.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Alle")},
                             {QStringLiteral("selected"), m_data.selectedSerien.isEmpty()}});
    if (m_data.serien) {
        for (const Serie &serie : *m_data.serien) {
            chips.append(QVariantMap{
                {QStringLiteral("label"), QStringLiteral("S") + QString::number(serie.serieNumber)},
                {QStringLiteral("selected"), serie.id && m_data.selectedSerien.contains(*serie.id)}});
        }
    }
    return chips;
}

void ErgebnisDetailController::chooseChip(int index)
{
    if (index == 0) {
        m_data.selectAllSerien();
    } else if (m_data.serien && index > 0 && index <= m_data.serien->size()) {
        const Serie &serie = (*m_data.serien)[index - 1];
        if (!serie.id)
            return;
        m_data.toggleSerie(*serie.id);
    } else {
        return;
    }
    updateSelection();
}

QString ErgebnisDetailController::firstColumnHeader() const
{
    return m_opened.isZehntel() ? QStringLiteral("Ring (0.1)") : QStringLiteral("Ring");
}

QString ErgebnisDetailController::secondColumnHeader() const
{
    return m_opened.isZehntel() ? QStringLiteral("Ring") : QStringLiteral("Ring (0.1)");
}

QString ErgebnisDetailController::attachmentKindOf(const std::optional<QString> &path)
{
    if (!path)
        return QStringLiteral("none");
    const qsizetype dot = path->lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path->mid(dot + 1).toLower();
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    return images.contains(extension) ? QStringLiteral("image") : QStringLiteral("pdf");
}

QString ErgebnisDetailController::attachmentKind() const
{
    return attachmentKindOf(m_opened.pdfPath);
}

QUrl ErgebnisDetailController::attachmentUrl() const
{
    return m_opened.pdfPath ? QUrl::fromLocalFile(*m_opened.pdfPath) : QUrl();
}

QString ErgebnisDetailController::attachmentName() const
{
    return m_opened.pdfPath ? FileShare::proposedName(*m_opened.pdfPath) : QString();
}

bool ErgebnisDetailController::attachmentReadable() const
{
    if (!m_opened.pdfPath)
        return false;
    if (attachmentKind() != QLatin1String("image"))
        return QFileInfo(*m_opened.pdfPath).isFile();
    QImageReader reader(*m_opened.pdfPath);
    return reader.canRead();
}

QUrl ErgebnisDetailController::proposedSaveFolder() const
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QUrl ErgebnisDetailController::proposedSaveUrl() const
{
    if (!m_opened.pdfPath)
        return {};
    return QUrl::fromLocalFile(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                   .filePath(attachmentName()));
}

QCoro::Task<void> ErgebnisDetailController::deleteResult()
{
    QPointer<ErgebnisDetailController> self(this);
    QPointer<AppProvider> provider = m_provider;
    const std::optional<qint64> id = m_opened.id;
    if (!provider || !id)
        co_return;
    try {
        co_await provider->deleteScheibe(*id);
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT self->notice(QStringLiteral("Fehler: ") + errorDisplayText(e), QStringLiteral("error"));
        co_return;
    }
    if (self)
        Q_EMIT self->closeRequested();
}

void ErgebnisDetailController::requestDelete()
{
    deleteResult();
}

void ErgebnisDetailController::saveAttachmentTo(const QUrl &target)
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
