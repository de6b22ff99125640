/*
 * Backs the developer database tab for one opened result. OpenedResult tracks the opened result
 * and reads its series and shots from the provider; takeRead takes the answer. The stored record,
 * series and shots are turned into variant lists of display texts and edit texts for QML. The
 * devModeEdit switch, read through editing(), decides which rows and columns carry edit flags and
 * pencils, and rowsChanged and serienChanged tell QML to rebuild. Saving a value and re-parsing
 * run as coroutines through the provider: a save reads the rows again afterwards, and a successful
 * re-parse asks for the tab to close.
 */
#include "db_tab_controller.h"

#include "app_logging.h"
#include "db_value_text.h"
#include "ringfolio_error.h"
#include "services/meyton_import_service.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace {

// Appended to a shot header when that column can be edited while editing is on.
const QString pencil = QStringLiteral("  ✎");

// The shot table's columns in table order; the third is the shot number, headed "#".
const QStringList shotColumnNames{QStringLiteral("id"),   QStringLiteral("serieId"), QStringLiteral("shotNumber"),
                                  QStringLiteral("ring"), QStringLiteral("ring01"),  QStringLiteral("posX"),
                                  QStringLiteral("posY")};

} // namespace

// The read's answer goes to takeRead. A failed read is only logged, so m_loaded stays false and
// loading keeps reporting true.
DbTabController::DbTabController(QObject *parent)
    : ScreenController(List | Switches, parent)
    , m_result([this](std::optional<ResultRecord> stored) { takeRead(std::move(stored)); },
               [](const QString &reason) {
                   // The tab stays in its loading state; the reason goes to the log only.
                   qCInfo(lcDbTab).noquote() << "reading the rows of the opened result failed:" << reason;
               })
{
}

QVariant DbTabController::scheibe() const
{
    // With nothing opened yet, QML gets an invalid QVariant.
    return m_result.hasOpened() ? QVariant::fromValue(m_result.opened()) : QVariant();
}

void DbTabController::setScheibe(const QVariant &scheibe)
{
    // A value that cannot convert to Scheibe is ignored, and the opened result stays as it was.
    if (scheibe.canConvert<Scheibe>())
        setOpened(scheibe.value<Scheibe>());
}

void DbTabController::setOpened(const Scheibe &scheibe)
{
    // The previous result's series and shots are cleared and m_loaded is reset before the signals.
    // QML then sees the loading state, not stale rows, until takeRead answers.
    m_result.open(scheibe);
    m_loaded = false;
    m_serien.clear();
    m_treffer.clear();
    Q_EMIT scheibeChanged();
    Q_EMIT rowsChanged();
    Q_EMIT serienChanged();
    scheduleLoad();
}

void DbTabController::providerSet()
{
    // A new provider can change both the stored record and the editing switch, so all row
    // properties are announced again before the read is scheduled.
    refresh(inputs());
    scheduleLoad();
}

// The changed set is not inspected: every input change announces both the row properties and the
// series properties again.
void DbTabController::refresh(Inputs)
{
    // The result section follows the state's reload; the switch decides about pencils. Neither
    // the settings nor the filters touch this tab.
    Q_EMIT rowsChanged();
    Q_EMIT serienChanged();
}

// Once a read has answered, this schedules nothing more; only reload() or a saved value reads
// again.
void DbTabController::scheduleLoad()
{
    // After the tab has been built, so its first frame does not wait for the database.
    if (!m_loaded)
        m_result.scheduleRead(provider());
}

void DbTabController::load()
{
    // Reads at once, whatever m_loaded says.
    m_result.read(provider());
}

void DbTabController::takeRead(std::optional<ResultRecord> stored)
{
    // An empty answer (the result is no longer stored) leaves both lists empty, yet m_loaded
    // becomes true, so the tab stops showing its loading state.
    m_serien = stored ? std::move(stored->serien) : QList<Serie>();
    m_treffer = stored ? std::move(stored->treffer) : QList<QList<Treffer>>();
    m_loaded = true;
    Q_EMIT serienChanged();
}

void DbTabController::reload()
{
    load();
}

Scheibe DbTabController::current() const
{
    // The stored copy wins, so values edited in this tab show here. Once the result has left the
    // provider, the copy it was opened with is shown.
    return m_result.storedIn(provider()).value_or(m_result.opened());
}

QString DbTabController::reparseLabelFor(const std::optional<QString> &pdfPath)
{
    // "/x/blatt.PDF" gives "PDF neu parsen" because of the case-insensitive test; "/x/blatt.jpg"
    // gives "Anhang ist kein PDF".
    if (!pdfPath)
        return QStringLiteral("Kein Anhang gespeichert");
    if (pdfPath->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return QStringLiteral("PDF neu parsen");
    return QStringLiteral("Anhang ist kein PDF");
}

QString DbTabController::reparseLabel() const
{
    return reparseLabelFor(current().pdfPath);
}

bool DbTabController::reparseEnabled() const
{
    const std::optional<QString> path = current().pdfPath;
    // Uses the same suffix test as reparseLabelFor, and also blocks while a re-parse is already
    // running.
    return path && path->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && !m_busy;
}

QString DbTabController::scheibeTitle() const
{
    if (!m_result.hasOpened())
        return {};
    const Scheibe s = current();
    // A record without an id is titled "scheiben (id = NULL)".
    return QStringLiteral("scheiben (id = %1)").arg(s.id ? QString::number(*s.id) : QStringLiteral("NULL"));
}

bool DbTabController::isEditable(const QString &table, const QString &column)
{
    // Every edit is addressed by id, so id is never editable. The parent links scheibeId and
    // serieId are locked in their own tables, and any other table name gives false.
    if (column == QLatin1String("id"))
        return false;
    if (table == QLatin1String("scheiben"))
        return true;
    if (table == QLatin1String("serien"))
        return column != QLatin1String("scheibeId");
    if (table == QLatin1String("treffer"))
        return column != QLatin1String("serieId");
    return false;
}

QVariantList DbTabController::rowsOf(const QString &table, const RecordMap &map) const
{
    const bool edit = editing();
    QVariantList rows;
    // Gives one row per map entry, in the map's own iteration order. A row is editable only when
    // the switch is on and isEditable agrees.
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        rows.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("value"), DbValueText::of(it.value())},
                                {QStringLiteral("editable"), edit && isEditable(table, key)},
                                {QStringLiteral("editText"), DbValueText::editText(it.value())}});
    }
    return rows;
}

QVariantList DbTabController::scheibeRows() const
{
    return m_result.hasOpened() ? rowsOf(QStringLiteral("scheiben"), current().toMap()) : QVariantList();
}

QVariantList DbTabController::serien() const
{
    QVariantList list;
    for (qsizetype i = 0; i < m_serien.size(); ++i) {
        const Serie &serie = m_serien[i];
        // value(i) returns an empty list when m_treffer has fewer entries than m_serien, so such a
        // series shows an empty shot table and nothing is read out of range.
        const QList<Treffer> &shots = m_treffer.value(i);
        QVariantList shotRows;
        for (const Treffer &shot : shots) {
            const RecordMap map = shot.toMap();
            QStringList cells;
            QStringList editTexts;
            for (const QString &column : shotColumnNames) {
                // Cells are looked up by name in shotColumnNames order, so they line up with
                // shotHeaders and shotEditable.
                const RecordMap &value = map[column.toStdString()];
                const bool tenths = column == QLatin1String("ring") || column == QLatin1String("ring01")
                                    || column == QLatin1String("posX") || column == QLatin1String("posY");
                // The four measured columns show one decimal, while editTexts keep the full value,
                // so an edit starts from the exact stored number.
                cells.append(tenths ? DbValueText::oneDecimal(value) : DbValueText::of(value));
                editTexts.append(DbValueText::editText(value));
            }
            // A shot without an id is given an invalid QVariant as its id.
            shotRows.append(QVariantMap{{QStringLiteral("id"), shot.id ? QVariant(qlonglong(*shot.id)) : QVariant()},
                                        {QStringLiteral("cells"), cells},
                                        {QStringLiteral("editTexts"), editTexts}});
        }
        // shotTitle counts all shots of the series, for example "treffer (10)" for ten shots.
        list.append(QVariantMap{
            {QStringLiteral("id"), serie.id ? QVariant(qlonglong(*serie.id)) : QVariant()},
            {QStringLiteral("title"),
             QStringLiteral("serien (id = %1)").arg(serie.id ? QString::number(*serie.id) : QStringLiteral("NULL"))},
            {QStringLiteral("rows"), rowsOf(QStringLiteral("serien"), serie.toMap())},
            {QStringLiteral("shotTitle"), QStringLiteral("treffer (%1)").arg(shots.size())},
            {QStringLiteral("shots"), shotRows}});
    }
    return list;
}

QStringList DbTabController::shotColumns() const
{
    return shotColumnNames;
}

QStringList DbTabController::shotHeaders() const
{
    const bool edit = editing();
    QStringList headers;
    for (const QString &column : shotColumnNames) {
        // Only the header text changes; shotColumns keeps "shotNumber" as the name used to address
        // the column.
        const QString name = column == QLatin1String("shotNumber") ? QStringLiteral("#") : column;
        // With editing on, "ring" is headed "ring  ✎", while "id" and "serieId" stay plain because
        // isEditable refuses them.
        headers.append(edit && isEditable(QStringLiteral("treffer"), column) ? name + pencil : name);
    }
    return headers;
}

QVariantList DbTabController::shotEditable() const
{
    const bool edit = editing();
    QVariantList flags;
    // Gives one flag per column in shotColumnNames order, parallel to shotHeaders.
    for (const QString &column : shotColumnNames)
        flags.append(edit && isEditable(QStringLiteral("treffer"), column));
    return flags;
}

QCoro::Task<void> DbTabController::saveValue(QString table, qint64 id, QString column, QString text)
{
    // The coroutine can outlive both the controller and the provider. Each is held in a QPointer
    // and checked after every suspension.
    QPointer<DbTabController> self(this);
    QPointer<AppProvider> state = provider();
    // Without a provider the edit is dropped with no signal at all.
    if (!state)
        co_return;
    try {
        co_await state->updateDbField(table, id, column, text);
    } catch (const std::exception &e) {
        // A value the database or the record reader refuses changes nothing.
        if (self) {
            // The same message goes to the editor through editFailed and to the notice bar as an
            // error.
            const QString message = QStringLiteral("Fehler: ") + errorDisplayText(e);
            Q_EMIT self->editFailed(message);
            Q_EMIT self->notice(message, QStringLiteral("error"));
        }
        co_return;
    }
    if (!self)
        co_return;
    // The rows as stored now, before anyone hears of the edit.
    QCoro::Task<void> reading = m_result.read(state);
    co_await std::move(reading);
    if (self)
        Q_EMIT edited();
}

void DbTabController::save(const QString &table, qint64 id, const QString &column, const QString &text)
{
    // Starts the coroutine without awaiting it; the outcome arrives only through the signals.
    saveValue(table, id, column, text);
}

QCoro::Task<void> DbTabController::reparseScheibe()
{
    QPointer<DbTabController> self(this);
    QPointer<AppProvider> state = provider();
    // Returns without any effect while a re-parse is running or before a result is opened.
    if (!state || m_busy || !m_result.hasOpened())
        co_return;
    m_busy = true;
    Q_EMIT busyChanged();
    // rowsChanged makes reparseEnabled, which depends on m_busy, turn false at once.
    Q_EMIT rowsChanged();
    try {
        // The stored record as it is now: a pdfPath edited in this tab counts. The sheet is parsed
        // first and the state replaces the old result only then, so a file that cannot be read
        // leaves it untouched.
        Scheibe stored = current(); // named: g++ 12 destroys temporaries in a co_await twice
        co_await MeytonImportService::reimport(std::move(stored), *state);
    } catch (const std::exception &e) {
        if (self) {
            // On failure, busy is cleared and rowsChanged enables the button again. On success
            // only busyChanged is emitted, and closeRequested follows.
            m_busy = false;
            Q_EMIT busyChanged();
            Q_EMIT rowsChanged();
            Q_EMIT notice(QStringLiteral("Fehler: ") + errorDisplayText(e), QStringLiteral("error"));
        }
        co_return;
    }
    // If the controller was destroyed during the import, the import has still run, but nothing is
    // announced.
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT busyChanged();
    Q_EMIT notice(QStringLiteral("Neu geparst und gespeichert"), QStringLiteral("success"));
    Q_EMIT closeRequested();
}

void DbTabController::reparse()
{
    // Starts the coroutine without awaiting it; the outcome arrives as notice and closeRequested.
    reparseScheibe();
}
