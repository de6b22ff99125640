#pragma once

#include "screen_controller.h"

#include <QColor>
#include <QCoroTask>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The settings screen: working copies of the settings that the "Allgemein" tab saves together,
// the three option lists that "Auswahlwerte" stores at once, and the developer switches, which act
// on the application state directly. The working copies are filled once, when the screen first
// gets the state; afterwards only the font size follows each notification.
class EinstellungenController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QString fontSizeText READ fontSizeText NOTIFY fontSizeChanged)

    Q_PROPERTY(QString targetFillColorText READ targetFillColorText WRITE setTargetFillColorText NOTIFY fieldsChanged)
    Q_PROPERTY(QString shotColor10Text READ shotColor10Text WRITE setShotColor10Text NOTIFY fieldsChanged)
    Q_PROPERTY(QString shotColor9Text READ shotColor9Text WRITE setShotColor9Text NOTIFY fieldsChanged)
    Q_PROPERTY(QString shotColor8Text READ shotColor8Text WRITE setShotColor8Text NOTIFY fieldsChanged)
    Q_PROPERTY(QString apiEndpoint READ apiEndpoint WRITE setApiEndpoint NOTIFY fieldsChanged)
    // The typed endpoint is http ("unverschlüsselt" beside it), and beyond the local network.
    Q_PROPERTY(bool endpointUnencrypted READ endpointUnencrypted NOTIFY fieldsChanged)
    Q_PROPERTY(bool endpointBeyondLocalNetwork READ endpointBeyondLocalNetwork NOTIFY fieldsChanged)
    Q_PROPERTY(QString apiLogin READ apiLogin WRITE setApiLogin NOTIFY fieldsChanged)
    Q_PROPERTY(QString apiPassword READ apiPassword WRITE setApiPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString apiNachname READ apiNachname WRITE setApiNachname NOTIFY fieldsChanged)
    Q_PROPERTY(QString apiVorname READ apiVorname WRITE setApiVorname NOTIFY fieldsChanged)
    Q_PROPERTY(QString apiSportpass READ apiSportpass WRITE setApiSportpass NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordShown READ passwordShown WRITE setPasswordShown NOTIFY passwordShownChanged)

    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)

    // The watched folder as stored (chosen and cleared at once, not by "Einstellungen speichern").
    Q_PROPERTY(QString watchedFolder READ watchedFolder NOTIFY watchedFolderChanged)

    Q_PROPERTY(bool devMode READ devMode NOTIFY switchesChanged)
    Q_PROPERTY(bool devModeEdit READ devModeEdit NOTIFY switchesChanged)
    Q_PROPERTY(bool devModeAllowDuplicates READ devModeAllowDuplicates NOTIFY switchesChanged)

    Q_PROPERTY(QStringList shooterOptions READ shooterOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList disciplineOptions READ disciplineOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList scoringOptions READ scoringOptions NOTIFY optionsChanged)

public:
    // The three option lists, named as in QML ("shooter", "discipline", "scoring").
    enum class OptionList { Shooter, Discipline, Scoring };

    explicit EinstellungenController(QObject *parent = nullptr);

    double fontSize() const { return m_fontSize; }
    void setFontSize(double value);
    QString fontSizeText() const;

    QString targetFillColorText() const { return m_targetFillColor; }
    void setTargetFillColorText(const QString &text) { setField(m_targetFillColor, text); }
    QString shotColor10Text() const { return m_shotColor10; }
    void setShotColor10Text(const QString &text) { setField(m_shotColor10, text); }
    QString shotColor9Text() const { return m_shotColor9; }
    void setShotColor9Text(const QString &text) { setField(m_shotColor9, text); }
    QString shotColor8Text() const { return m_shotColor8; }
    void setShotColor8Text(const QString &text) { setField(m_shotColor8, text); }
    QString apiEndpoint() const { return m_apiEndpoint; }
    void setApiEndpoint(const QString &text) { setField(m_apiEndpoint, text); }
    bool endpointUnencrypted() const;
    bool endpointBeyondLocalNetwork() const;
    QString apiLogin() const { return m_apiLogin; }
    void setApiLogin(const QString &text) { setField(m_apiLogin, text); }
    QString apiPassword() const { return m_apiPassword; }
    void setApiPassword(const QString &text) { setField(m_apiPassword, text); }
    QString apiNachname() const { return m_apiNachname; }
    void setApiNachname(const QString &text) { setField(m_apiNachname, text); }
    QString apiVorname() const { return m_apiVorname; }
    void setApiVorname(const QString &text) { setField(m_apiVorname, text); }
    QString apiSportpass() const { return m_apiSportpass; }
    void setApiSportpass(const QString &text) { setField(m_apiSportpass, text); }
    bool passwordShown() const { return m_passwordShown; }
    void setPasswordShown(bool shown);

    bool saved() const { return m_saved; }

    QString watchedFolder() const { return provider() ? provider()->settings().watchedFolder : QString(); }
    // "Ordner wählen": stores the chosen folder (a local file URL) at once; "Nicht mehr
    // überwachen": stores none. A notice tells either way.
    Q_INVOKABLE void setWatchedFolder(const QUrl &folder);
    Q_INVOKABLE void clearWatchedFolder();
    QCoro::Task<void> storeWatchedFolder(QString folder);

    bool devMode() const { return provider() && provider()->devMode(); }
    bool devModeEdit() const { return provider() && provider()->devModeEdit(); }
    bool devModeAllowDuplicates() const { return provider() && provider()->devModeAllowDuplicates(); }

    QStringList shooterOptions() const { return m_shooterOptions; }
    QStringList disciplineOptions() const { return m_disciplineOptions; }
    QStringList scoringOptions() const { return m_scoringOptions; }

    // The swatch of a colour row: the colour when the text, trimmed, is six hex digits, else none.
    Q_INVOKABLE QColor swatchColor(const QString &text) const;
    // Whether a colour field's text can be stored (six hex digits, blanks around them ignored).
    Q_INVOKABLE bool colorTextValid(const QString &text) const;

    // "Einstellungen speichern": stores the "Allgemein" fields; "Gespeichert" for 2 seconds after
    // a successful save, a red notice after a failed one.
    QCoro::Task<void> saveAllgemein();
    Q_INVOKABLE void save() { saveAllgemein(); }

    QCoro::Task<void> addOption(OptionList list, QString text);
    QCoro::Task<void> deleteOption(OptionList list, int index);
    // newIndex is the drop position counted in the list before the entry is taken out.
    void reorder(OptionList list, int oldIndex, int newIndex);
    // The same for QML, with the list named "shooter", "discipline" or "scoring".
    Q_INVOKABLE void addOptionNamed(const QString &list, const QString &text);
    Q_INVOKABLE void deleteOptionNamed(const QString &list, int index);
    Q_INVOKABLE void reorderNamed(const QString &list, int oldIndex, int newIndex);

    Q_INVOKABLE void setDevMode(bool on);
    Q_INVOKABLE void setDevModeEdit(bool on);
    Q_INVOKABLE void setDevModeAllowDuplicates(bool on);

    // The stored colour as the six hex digits of red, green and blue (upper case, no alpha).
    static QString colorToHex(qint64 color);

Q_SIGNALS:
    void fontSizeChanged();
    void fieldsChanged();
    void passwordShownChanged();
    void savedChanged();
    void watchedFolderChanged();
    void switchesChanged();
    void optionsChanged();
    // kind: "success" or "error"
    void notice(const QString &text, const QString &kind);

protected:
    void providerSet() override;
    void refresh(Inputs changed) override;

private:
    void fill();
    void setField(QString &field, const QString &text);
    QStringList &listOf(OptionList list);
    QCoro::Task<void> saveOptions();
    // Stores the current settings with these changes; false (after a red notice) when that failed
    // or the state is gone.
    QCoro::Task<bool> storeChanges(AppSettingsChanges changes);
    QCoro::Task<void> storeSwitch(QCoro::Task<void> (AppProvider::*setter)(bool), bool on);

    double m_fontSize = 14.0;
    QString m_targetFillColor;
    QString m_shotColor10;
    QString m_shotColor9;
    QString m_shotColor8;
    QString m_apiEndpoint;
    QString m_apiLogin;
    QString m_apiPassword;
    QString m_apiNachname;
    QString m_apiVorname;
    QString m_apiSportpass;
    QStringList m_shooterOptions;
    QStringList m_disciplineOptions;
    QStringList m_scoringOptions;
    bool m_passwordShown = false;
    bool m_saved = false;
    bool m_filled = false;
};
