#pragma once

#include "models/app_settings.h"
#include "screen_controller.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class MeytonApiService;

// What both scoring-server screens share: the login with the settings' server access, the client
// it yields, and the state shown while connecting or after a failure. The client lives only as
// long as the screen; destroying it drops its requests, and the waiting steps are never resumed.
// The password goes unencrypted to an address beyond the local network only after the user has
// agreed once for that endpoint: until then the login asks (clearTextConsentRequested) and waits.
class ServerScreenController : public ScreenController
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)

public:
    explicit ServerScreenController(Inputs inputs, QObject *parent = nullptr);
    ~ServerScreenController() override;

    bool connecting() const { return m_connecting; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }

    // The answers to clearTextConsentRequested: "Verbinden" keeps the consent for the endpoint
    // and logs in; "Abbrechen" leaves the screen with the error that says why it is not connected.
    Q_INVOKABLE void allowClearText();
    Q_INVOKABLE void refuseClearText();
    Q_INVOKABLE QString clearTextQuestion(const QString &endpoint) const;

Q_SIGNALS:
    void stateChanged();
    // Ask before the password goes unencrypted to this endpoint (an http address beyond the local network).
    void clearTextConsentRequested(const QString &endpoint);

protected:
    // Logs in with a new client for the settings' endpoint and account, then runs loggedIn() with
    // it; a failed login shows its text as the error. Connecting until both have finished.
    QCoro::Task<void> connectWith(AppSettings settings);
    // The screen's first step with the logged-in client (list the users, fetch the entries).
    virtual QCoro::Task<void> loggedIn() = 0;

    // The logged-in client, or none before the first successful login.
    MeytonApiService *api() const { return m_api.get(); }
    void setError(std::optional<QString> error);

private:
    void setConnecting(bool value);

    std::unique_ptr<MeytonApiService> m_api;
    // The client while it logs in; it becomes m_api once logged in.
    std::unique_ptr<MeytonApiService> m_pendingApi;
    // The settings of a login waiting for the user's consent.
    std::optional<AppSettings> m_waitingForConsent;
    bool m_connecting = false;
    std::optional<QString> m_error;
};
