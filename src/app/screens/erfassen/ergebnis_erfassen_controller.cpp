/*
 * Implements the manual entry form. Option lists arrive through setOptions, which gives an empty
 * selection the list's first entry. The choose, pick and attachment calls change the form and each
 * emit formChanged, so every bound property is read again. save runs validate, which fills the
 * per-field error texts, and only a valid form reaches write. write is a coroutine that builds a
 * Scheibe, awaits the store's addScheibe and then reports either the new id and a close request,
 * or a red notice. m_saving blocks a second save while one is pending.
 */
#include "ergebnis_erfassen_controller.h"

#include "ringfolio_error.h"
#include "scoring_option.h"
#include "services/result_store.h"

#include <QPointer>
#include <cmath>

namespace {

const QString requiredText = QStringLiteral("Pflichtfeld");
const QString invalidText = QStringLiteral("Ungültiger Wert");

QString firstOf(const QStringList &options)
{
    return options.isEmpty() ? QString() : options.first();
}

} // namespace

ErgebnisErfassenController::ErgebnisErfassenController(QObject *parent)
    : QObject(parent)
{
}

void ErgebnisErfassenController::setOptions(QStringList &list, QString &selection, const QStringList &options)
{
    // An equal list returns early, so binding the same list again emits nothing. A selection that
    // the new list lacks stays as it is, and shownIndex then reports entry 0.
    if (options == list)
        return;
    list = options;
    // The default is taken until an entry is selected; later lists keep the choice.
    if (selection.isEmpty())
        selection = firstOf(list);
    Q_EMIT optionsChanged();
    Q_EMIT formChanged();
}

void ErgebnisErfassenController::setShooterOptions(const QStringList &options)
{
    setOptions(m_shooterOptions, m_shooter, options);
}

void ErgebnisErfassenController::setDisciplineOptions(const QStringList &options)
{
    setOptions(m_disciplineOptions, m_discipline, options);
}

void ErgebnisErfassenController::setScoringOptions(const QStringList &options)
{
    setOptions(m_scoringOptions, m_scoring, options);
}

void ErgebnisErfassenController::setStore(QObject *store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

int ErgebnisErfassenController::shownIndex(const QStringList &options, const QString &selection)
{
    const qsizetype index = options.indexOf(selection);
    // Example with ["A","B"]: selection "B" gives 1, selection "C" gives 0, and an empty list
    // gives -1.
    return index >= 0 ? int(index) : (options.isEmpty() ? -1 : 0);
}

void ErgebnisErfassenController::setResultText(const QString &text)
{
    if (m_resultText == text)
        return;
    m_resultText = text;
    Q_EMIT formChanged();
}

QString ErgebnisErfassenController::resultTitle() const
{
    // Only the scoring option's parsed format counts: "zehntel" gets the tenths title, and any
    // other format, including an empty selection, gets the whole-ring one.
    return parseScoringOption(m_scoring).scoringFormat == QLatin1String("zehntel") ? QStringLiteral("Ergebnis (Ring 0.1)")
                                                                                   : QStringLiteral("Ergebnis (Ring)");
}

QString ErgebnisErfassenController::resultHint() const
{
    return parseScoringOption(m_scoring).scoringFormat == QLatin1String("zehntel") ? QStringLiteral("z.B. 295.3")
                                                                                   : QStringLiteral("z.B. 295");
}

QString ErgebnisErfassenController::dateText() const
{
    return m_dateTime.toString(QStringLiteral("dd.MM.yyyy"));
}

QString ErgebnisErfassenController::timeText() const
{
    return m_dateTime.toString(QStringLiteral("HH:mm"));
}

QDate ErgebnisErfassenController::maximumDate()
{
    // Adding 86400 seconds to the present moment makes the bound the next calendar day, taken in
    // local time.
    return QDateTime::currentDateTime().addSecs(86400).date();
}

bool ErgebnisErfassenController::attachmentIsImage() const
{
    if (!m_attachmentPath)
        return false;
    // The extension is what follows the last dot, lower-cased, so "IMG.JPG" gives "jpg". A path
    // without a dot gives an empty extension, which matches no entry.
    const qsizetype dot = m_attachmentPath->lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : m_attachmentPath->mid(dot + 1).toLower();
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    return images.contains(extension);
}

QString ErgebnisErfassenController::attachmentName() const
{
    if (!m_attachmentPath)
        return {};
    QString path = *m_attachmentPath;
    // Backslashes become slashes so that Windows paths split as well. Without any slash,
    // lastIndexOf gives -1 and mid(0) returns the whole path.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QUrl ErgebnisErfassenController::attachmentUrl() const
{
    return m_attachmentPath ? QUrl::fromLocalFile(*m_attachmentPath) : QUrl();
}

void ErgebnisErfassenController::chooseShooter(int index)
{
    // Indexes out of range, such as -1 from an empty drop-down, are ignored and emit nothing.
    if (index < 0 || index >= m_shooterOptions.size())
        return;
    m_shooter = m_shooterOptions.at(index);
    Q_EMIT formChanged();
}

void ErgebnisErfassenController::chooseDiscipline(int index)
{
    if (index < 0 || index >= m_disciplineOptions.size())
        return;
    m_discipline = m_disciplineOptions.at(index);
    Q_EMIT formChanged();
}

void ErgebnisErfassenController::chooseScoring(int index)
{
    if (index < 0 || index >= m_scoringOptions.size())
        return;
    m_scoring = m_scoringOptions.at(index);
    Q_EMIT formChanged();
}

void ErgebnisErfassenController::pickDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // Impossible dates such as 31 February, and days outside minimumDate to maximumDate, leave the
    // form unchanged.
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return;
    // Only hour and minute are taken over, so the seconds and milliseconds of the initial
    // currentDateTime become zero.
    const QTime time(m_dateTime.time().hour(), m_dateTime.time().minute());
    m_dateTime = QDateTime(date, time);
    Q_EMIT formChanged();
}

void ErgebnisErfassenController::pickTime(int hour, int minute)
{
    const QTime time(hour, minute);
    if (!time.isValid())
        return;
    m_dateTime = QDateTime(m_dateTime.date(), time);
    Q_EMIT formChanged();
}

void ErgebnisErfassenController::setAttachment(const QUrl &file)
{
    if (file.isEmpty())
        return;
    // A URL that is not a local file is kept as its full string.
    m_attachmentPath = file.isLocalFile() ? file.toLocalFile() : file.toString();
    Q_EMIT formChanged();
}

void ErgebnisErfassenController::removeAttachment()
{
    m_attachmentPath.reset();
    Q_EMIT formChanged();
}

std::optional<double> ErgebnisErfassenController::parseResult(const QString &text)
{
    QString number = text;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    // "inf", "nan" and overflowing exponents are no result.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

bool ErgebnisErfassenController::validate()
{
    // Every run sets all four messages again, so an error from an earlier run disappears once its
    // field is fixed. formChanged is emitted even for a valid form.
    m_shooterError = m_shooter.isEmpty() ? requiredText : QString();
    m_disciplineError = m_discipline.isEmpty() ? requiredText : QString();
    m_scoringError = m_scoring.isEmpty() ? requiredText : QString();
    if (m_resultText.isEmpty())
        m_resultError = requiredText;
    else
        m_resultError = parseResult(m_resultText) ? QString() : invalidText;
    Q_EMIT formChanged();
    return m_shooterError.isEmpty() && m_disciplineError.isEmpty() && m_scoringError.isEmpty()
           && m_resultError.isEmpty();
}

Scheibe ErgebnisErfassenController::buildScheibe(const QDateTime &now) const
{
    // Without a valid result the value is 0; save calls this only after validate. For 295.3,
    // totalRing is 295 and totalRing01 is 295.3.
    const double value = parseResult(m_resultText).value_or(0);
    const ScoringOption option = parseScoringOption(m_scoring);
    Scheibe scheibe;
    // The id is the given moment in milliseconds since the epoch; write passes the current time.
    scheibe.scheibenId = now.toMSecsSinceEpoch();
    scheibe.shooterName = m_shooter;
    scheibe.discipline = m_discipline;
    scheibe.shooterClass = QString();
    scheibe.date = DateTimeValue::fromQDateTime(m_dateTime);
    scheibe.totalRing = std::floor(value);
    scheibe.totalRing01 = value;
    scheibe.innerZehner = 0;
    scheibe.bestTeiler = std::nullopt;
    scheibe.seriesCount = 0;
    scheibe.pdfPath = m_attachmentPath;
    scheibe.targetType = option.targetType;
    scheibe.scoringFormat = option.scoringFormat;
    return scheibe;
}

void ErgebnisErfassenController::save()
{
    // A pending write blocks further saves. Validation runs before the write so its messages show
    // even when it fails.
    if (m_saving || !validate())
        return;
    // save returns before the store finishes; the outcome arrives later through saved and
    // closeRequested, or through notice.
    write();
}

QCoro::Task<void> ErgebnisErfassenController::write()
{
    // These pointers are taken before the first co_await because the controller, the store or the
    // target may be destroyed while it waits; self is checked before any member is touched again.
    QPointer<ErgebnisErfassenController> self(this);
    // The store is watched as the object it is: it may go while the result is being stored.
    QPointer<QObject> storeObject = m_store;
    QPointer<QObject> noticeTarget = m_noticeTarget;
    m_saving = true;
    Q_EMIT formChanged();
    QString failure;
    qint64 id = -1;
    try {
        // The cast gives null both for a store that is gone and for an object that is not a
        // ResultStore. The thrown error is then caught below like a failure of the store itself.
        auto *store = dynamic_cast<ResultStore *>(storeObject.data());
        if (!store)
            throw RingfolioError(QStringLiteral("Die Anwendung ist nicht bereit"));
        // One named record, no temporaries in the awaited call (g++ 12 destroys those twice).
        ResultRecord record{buildScheibe(QDateTime::currentDateTime()), {}, {}};
        id = co_await store->addScheibe(std::move(record));
    } catch (const std::exception &e) {
        failure = errorDisplayText(e);
    }
    const QString failureText = QStringLiteral("Fehler beim Speichern: ") + failure;
    if (!self) {
        // The page was left while the result was being stored: a failure still reaches the user.
        if (!failure.isEmpty() && noticeTarget)
            QMetaObject::invokeMethod(noticeTarget, "showNotice", Q_ARG(QVariant, failureText),
                                      Q_ARG(QVariant, QStringLiteral("error")), Q_ARG(QVariant, 0));
        co_return;
    }
    // The text is empty only when neither the cast nor addScheibe threw.
    if (failure.isEmpty()) {
        // saved comes before closeRequested, so its receivers get the id while the page still
        // exists.
        Q_EMIT saved(id);
        Q_EMIT closeRequested(); // the page goes; saving stays set
        co_return;
    }
    // Only after a failure is saving cleared, so the user can correct the form and save again.
    m_saving = false;
    Q_EMIT formChanged();
    Q_EMIT notice(failureText, QStringLiteral("error"));
}

void ErgebnisErfassenController::setNoticeTarget(QObject *target)
{
    // Setting the same target again returns early and emits nothing.
    if (target == m_noticeTarget)
        return;
    m_noticeTarget = target;
    Q_EMIT noticeTargetChanged();
}
