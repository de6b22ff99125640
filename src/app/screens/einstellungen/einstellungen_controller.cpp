/*
 * Backs the settings screen: edits are held in member texts and lists, and they reach the
 * AppProvider only on a save or a list change. fill copies the stored settings into the fields
 * once, the first time a provider is present; after that, refresh only follows the stored font
 * size and re-announces the folder and the switches. Each store runs as a coroutine that guards
 * the controller and the provider with QPointer, because either may be gone when an await resumes,
 * and it reports failures as an "error" notice. Colours appear on screen as six upper-case hex
 * digits and in the settings as opaque ARGB numbers.
 */
#include "einstellungen_controller.h"

#include "ringfolio_error.h"
#include "services/endpoint_security.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The notice kind that the screen shows as a failure; every failing path here uses it.
const QString noticeError = QStringLiteral("error");

// Checks each character itself, so only exactly six ASCII hex digits, in either case, pass; the
// callers trim blanks first.
bool isSixHexDigits(const QString &text)
{
    return text.size() == 6 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    });
}

// The colour of a row's text: blanks at both ends and every "#" removed, six hex digits read as
// an opaque colour; anything else keeps the fallback.
qint64 parseColorHex(const QString &text, qint64 fallback)
{
    const QString digits = text.trimmed().remove(QLatin1Char('#'));
    if (!isSixHexDigits(digits))
        return fallback;
    // The FF prefix makes the colour opaque: "00a078" reads as 0xFF00A078. Eight hex digits always
    // fit in a uint, so this conversion cannot fail once the check has passed.
    return qint64((QStringLiteral("FF") + digits).toUInt(nullptr, 16));
}

// None for an empty text or one that is not a whole number.
std::optional<qint64> parseSportpassId(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // toLongLong fails on empty or non-numeric text and on values beyond 64 bits, so each of these
    // gives none rather than 0.
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// Asks for the Settings and Switches inputs, the two kinds that refresh handles.
EinstellungenController::EinstellungenController(QObject *parent)
    : ScreenController(Settings | Switches, parent)
{
}

void EinstellungenController::providerSet()
{
    // The fields are filled only once, so a later provider notification does not overwrite unsaved
    // edits.
    if (provider() && !m_filled)
        fill();
    refresh(inputs());
}

void EinstellungenController::refresh(Inputs changed)
{
    // An unsaved slider position gives way to the stored size; the text fields and lists keep
    // their edits.
    if (changed & Settings) {
        // Without a provider, the default AppSettings font size is shown.
        const double stored = provider() ? provider()->settings().fontSize : AppSettings().fontSize;
        // Comparing first means a settings change that leaves the size as it was does not emit.
        if (stored != m_fontSize) {
            m_fontSize = stored;
            Q_EMIT fontSizeChanged();
        }
    }
    // The folder has no member of its own here, so each settings change simply re-announces it.
    if (changed & Settings)
        Q_EMIT watchedFolderChanged();
    if (changed & Switches)
        Q_EMIT switchesChanged();
}

void EinstellungenController::setWatchedFolder(const QUrl &folder)
{
    // Only local folders are taken; cleanPath removes "." and ".." parts and a trailing slash, so
    // "/a/b/../c/" is stored as "/a/c".
    if (folder.isLocalFile())
        storeWatchedFolder(QDir::cleanPath(folder.toLocalFile()));
}

void EinstellungenController::clearWatchedFolder()
{
    // An empty path records that no folder is watched, and the notice then says so.
    storeWatchedFolder(QString());
}

QCoro::Task<void> EinstellungenController::storeWatchedFolder(QString folder)
{
    // The controller may be deleted while the store is awaited, so self is checked before the
    // notice is emitted.
    QPointer<EinstellungenController> self(this);
    AppSettingsChanges changes;
    changes.watchedFolder = folder;
    // storeChanges has already reported a failure, so on false nothing more is said here.
    if (!co_await storeChanges(std::move(changes)) || !self)
        co_return;
    Q_EMIT notice(folder.isEmpty() ? QStringLiteral("Der Ordner wird nicht mehr überwacht")
                                   : QStringLiteral("Ordner wird überwacht: ") + folder,
                  QStringLiteral("success"));
}

QCoro::Task<bool> EinstellungenController::storeChanges(AppSettingsChanges changes)
{
    QPointer<EinstellungenController> self(this);
    // The provider may also go away during an await; a missing provider counts as a failed store.
    QPointer<AppProvider> state = provider();
    if (!state)
        co_return false;
    try {
        // The new settings are built from the current ones with copyWith(changes) and stored
        // through the provider; any exception means the store failed.
        co_await state->updateSettings(state->settings().copyWith(changes));
    } catch (const std::exception &e) {
        // The user sees what failed (for a keyring failure the message says that the rest was
        // stored and the password holds for this session only).
        if (self)
            Q_EMIT self->notice(QStringLiteral("Fehler: ") + errorDisplayText(e), noticeError);
        // Returning false lets callers skip their success notice or the saved mark.
        co_return false;
    }
    co_return true;
}

void EinstellungenController::fill()
{
    const AppSettings &s = provider()->settings();
    // Colours are shown without their alpha byte, and the Sportpass id, when set, as decimal text.
    m_targetFillColor = colorToHex(s.targetFillColor);
    m_shotColor10 = colorToHex(s.shotColor10);
    m_shotColor9 = colorToHex(s.shotColor9);
    m_shotColor8 = colorToHex(s.shotColor8);
    m_apiEndpoint = s.apiEndpoint;
    m_apiLogin = s.apiLogin;
    m_apiPassword = s.apiPassword;
    m_apiNachname = s.apiNachname;
    m_apiVorname = s.apiVorname;
    m_apiSportpass = s.apiSportpassId ? QString::number(*s.apiSportpassId) : QString();
    m_shooterOptions = s.shooterOptions;
    m_disciplineOptions = s.disciplineOptions;
    m_scoringOptions = s.scoringOptions;
    // From here on providerSet never refills the fields, so edits survive later provider changes.
    m_filled = true;
    Q_EMIT fieldsChanged();
    Q_EMIT optionsChanged();
}

void EinstellungenController::setFontSize(double value)
{
    // Rounds to whole points within 10 … 22: 9.4 gives 10, 15.6 gives 16 and 30 gives 22; only a
    // changed value emits.
    const double whole = std::clamp(std::round(value), 10.0, 22.0);
    if (whole == m_fontSize)
        return;
    m_fontSize = whole;
    Q_EMIT fontSizeChanged();
}

QString EinstellungenController::fontSizeText() const
{
    // Always one decimal place: 14 shows as "14.0".
    return QString::number(m_fontSize, 'f', 1);
}

// A shared setter for the text fields; any change announces fieldsChanged for all of them at once.
void EinstellungenController::setField(QString &field, const QString &text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT fieldsChanged();
}

void EinstellungenController::setPasswordShown(bool shown)
{
    if (shown == m_passwordShown)
        return;
    m_passwordShown = shown;
    Q_EMIT passwordShownChanged();
}

QString EinstellungenController::colorToHex(qint64 color)
{
    // Drops the alpha byte and pads to six upper-case digits: 0xFF00A078 gives "00A078", and
    // 0xFF0000FF gives "0000FF".
    return QStringLiteral("%1").arg(quint32(color) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QColor EinstellungenController::swatchColor(const QString &text) const
{
    const QString trimmed = text.trimmed();
    // Trims blanks but does not strip "#", the same test that colorTextValid applies; unreadable
    // text shows as a transparent swatch.
    if (!isSixHexDigits(trimmed))
        return QColor(Qt::transparent);
    return QColor::fromRgb(QRgb(0xFF000000u | trimmed.toUInt(nullptr, 16)));
}

bool EinstellungenController::colorTextValid(const QString &text) const
{
    // Uses the same test as the swatch, so a field shown transparent is exactly one that
    // saveAllgemein refuses.
    return isSixHexDigits(text.trimmed());
}

QCoro::Task<void> EinstellungenController::saveAllgemein()
{
    QPointer<EinstellungenController> self(this);
    QPointer<AppProvider> state = provider();
    if (!state)
        co_return;
    // A colour that cannot be read is not silently dropped: nothing is saved, the field stays
    // marked on the screen, and the notice names it.
    const std::pair<const QString *, const char *> colours[] = {
        {&m_targetFillColor, "Scheibenfüllung"},
        {&m_shotColor10, "Treffer Ring 10"},
        {&m_shotColor9, "Treffer Ring 9"},
        {&m_shotColor8, "Treffer Ring ≤8"},
    };
    // Every invalid field is collected first, so a single notice names them all in the array
    // order, e.g. „Scheibenfüllung“, „Treffer Ring 9“.
    QStringList invalid;
    for (const auto &[text, label] : colours)
        if (!colorTextValid(*text))
            invalid << QStringLiteral("„%1“").arg(QString::fromUtf8(label));
    // Nothing is stored when any colour is invalid, not even the fields that are valid.
    if (!invalid.isEmpty()) {
        Q_EMIT notice(QStringLiteral("Nicht gespeichert: ungültige Farbe bei %1 (sechs Hex-Ziffern, z. B. 00A078)")
                          .arg(invalid.join(QStringLiteral(", "))),
                      noticeError);
        co_return;
    }
    // The current colours are only fallbacks: every colour text has passed the check above, so
    // parseColorHex reads each one.
    const AppSettings &current = state->settings();
    AppSettingsChanges changes;
    // The slider's unsaved value is stored here, together with the other fields of this section.
    changes.fontSize = m_fontSize;
    changes.apiEndpoint = m_apiEndpoint.trimmed();
    changes.apiLogin = m_apiLogin.trimmed();
    changes.apiVorname = m_apiVorname.trimmed();
    changes.apiNachname = m_apiNachname.trimmed();
    // Not trimmed, unlike the other texts.
    changes.apiPassword = m_apiPassword; // blanks may belong to a password
    changes.apiSportpassId = parseSportpassId(m_apiSportpass);
    changes.targetFillColor = parseColorHex(m_targetFillColor, current.targetFillColor);
    changes.shotColor10 = parseColorHex(m_shotColor10, current.shotColor10);
    changes.shotColor9 = parseColorHex(m_shotColor9, current.shotColor9);
    changes.shotColor8 = parseColorHex(m_shotColor8, current.shotColor8);
    // Not "Gespeichert" after a failure.
    if (!co_await storeChanges(std::move(changes)) || !self)
        co_return;
    // The saved mark shows for two seconds; the timer's context is this, so it does not fire after
    // the controller is deleted.
    m_saved = true;
    Q_EMIT savedChanged();
    QTimer::singleShot(2000, this, [this] {
        m_saved = false;
        Q_EMIT savedChanged();
    });
}

QStringList &EinstellungenController::listOf(OptionList list)
{
    // Scoring falls through to the final return, so the switch names every enumerator and any
    // other value also gets the scoring list.
    switch (list) {
    case OptionList::Shooter:
        return m_shooterOptions;
    case OptionList::Discipline:
        return m_disciplineOptions;
    case OptionList::Scoring:
        break;
    }
    return m_scoringOptions;
}

QCoro::Task<void> EinstellungenController::saveOptions()
{
    // All three lists are stored together, whichever one changed.
    AppSettingsChanges changes;
    changes.shooterOptions = m_shooterOptions;
    changes.disciplineOptions = m_disciplineOptions;
    changes.scoringOptions = m_scoringOptions;
    co_await storeChanges(std::move(changes));
}

QCoro::Task<void> EinstellungenController::addOption(OptionList list, QString text)
{
    // Blank entries are ignored, and duplicates are checked after trimming and case-sensitively,
    // so "LG" and "lg" can both stand.
    const QString entry = text.trimmed();
    if (entry.isEmpty())
        co_return;
    QStringList &entries = listOf(list);
    if (entries.contains(entry, Qt::CaseSensitive)) {
        Q_EMIT notice(QStringLiteral("Wert bereits vorhanden"), noticeError);
        co_return;
    }
    // The list changes on screen before the store; a failed store leaves the entry shown, along
    // with an error notice.
    entries.append(entry);
    Q_EMIT optionsChanged();
    co_await saveOptions();
}

QCoro::Task<void> EinstellungenController::deleteOption(OptionList list, int index)
{
    QStringList &entries = listOf(list);
    // The only entry of a list has no delete button: a list is never emptied here.
    if (entries.size() <= 1 || index < 0 || index >= entries.size())
        co_return;
    // For example, index 2 of a three-entry list removes the last entry.
    entries.removeAt(index);
    Q_EMIT optionsChanged();
    co_await saveOptions();
}

void EinstellungenController::reorder(OptionList list, int oldIndex, int newIndex)
{
    QStringList &entries = listOf(list);
    // newIndex may equal the size: it names the gap before which the entry goes, and the size
    // means after the last entry.
    if (oldIndex < 0 || oldIndex >= entries.size() || newIndex < 0 || newIndex > entries.size())
        return;
    // Taking the entry out shifts the later gaps down by one: moving 0 to gap 3 in [A,B,C,D]
    // becomes move(0,2), which gives [B,C,A,D].
    if (oldIndex < newIndex)
        --newIndex;
    // Dropping an entry into a gap next to itself, e.g. 1 to 1 or 1 to 2, moves nothing and stores
    // nothing.
    if (oldIndex == newIndex)
        return;
    entries.move(oldIndex, newIndex);
    Q_EMIT optionsChanged();
    // A failure still reaches the screen through the notice that storeChanges emits.
    saveOptions(); // started, not awaited
}

namespace {

std::optional<EinstellungenController::OptionList> optionListNamed(const QString &name)
{
    if (name == QLatin1String("shooter"))
        return EinstellungenController::OptionList::Shooter;
    if (name == QLatin1String("discipline"))
        return EinstellungenController::OptionList::Discipline;
    if (name == QLatin1String("scoring"))
        return EinstellungenController::OptionList::Scoring;
    return std::nullopt;
}

} // namespace

void EinstellungenController::addOptionNamed(const QString &list, const QString &text)
{
    // The task is started and not awaited; any error surfaces as a notice from storeChanges.
    if (const auto which = optionListNamed(list))
        addOption(*which, text);
}

void EinstellungenController::deleteOptionNamed(const QString &list, int index)
{
    if (const auto which = optionListNamed(list))
        deleteOption(*which, index);
}

void EinstellungenController::reorderNamed(const QString &list, int oldIndex, int newIndex)
{
    if (const auto which = optionListNamed(list))
        reorder(*which, oldIndex, newIndex);
}

// Stores one switch through the given AppProvider member setter. On failure, switchesChanged is
// emitted again so that bindings re-read the switch values.
QCoro::Task<void> EinstellungenController::storeSwitch(QCoro::Task<void> (AppProvider::*setter)(bool), bool on)
{
    QPointer<EinstellungenController> self(this);
    QPointer<AppProvider> state = provider();
    if (!state)
        co_return;
    try {
        // Calls the member setter on the provider object that the QPointer still holds.
        co_await ((*state).*setter)(on);
    } catch (const std::exception &e) {
        if (self) {
            Q_EMIT self->notice(QStringLiteral("Fehler: ") + errorDisplayText(e), noticeError);
            Q_EMIT self->switchesChanged();
        }
    }
}

void EinstellungenController::setDevMode(bool on)
{
    storeSwitch(&AppProvider::setDevMode, on);
}

void EinstellungenController::setDevModeEdit(bool on)
{
    storeSwitch(&AppProvider::setDevModeEdit, on);
}

void EinstellungenController::setDevModeAllowDuplicates(bool on)
{
    storeSwitch(&AppProvider::setDevModeAllowDuplicates, on);
}

bool EinstellungenController::endpointUnencrypted() const
{
    // Both endpoint checks judge the edited endpoint text, not the stored setting.
    return EndpointSecurity::isUnencrypted(m_apiEndpoint);
}

bool EinstellungenController::endpointBeyondLocalNetwork() const
{
    return EndpointSecurity::needsConsent(m_apiEndpoint);
}

