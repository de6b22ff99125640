/*
 * Runs the server user administration through the api() of ServerScreenController. loadUsers
 * replaces m_rows from the server and emits usersChanged. The four change operations go through
 * runOperation, which refuses to start while busy, reports through notice and reloads the list
 * after adding, re-roling and deleting but not after a password change. The start* methods let QML
 * start these coroutines without awaiting them. Each coroutine keeps a QPointer to itself and
 * checks it after every await, so nothing is touched once the controller is gone.
 */
#include "meyton_api_admin_controller.h"

#include "meyton_api_texts.h"
#include "services/meyton_api_service.h"

#include <QPointer>
#include <QVariantMap>

MeytonApiAdminController::MeytonApiAdminController(QObject *parent)
    : ServerScreenController(NoInput, parent) // the settings are read when connecting
{
}

MeytonApiAdminController::~MeytonApiAdminController() = default;

// A non-object, or one without a string Login and Role, gives the default row with valid false,
// which users() shows with invalidEntryText. isAdmin needs the role to be exactly "admin".
MeytonApiAdminController::UserRow MeytonApiAdminController::rowOf(const RecordMap &user)
{
    UserRow row;
    if (!user.is_object())
        return row;
    const auto login = user.find("Login");
    const auto role = user.find("Role");
    if (login == user.end() || role == user.end() || !login->is_string() || !role->is_string())
        return row;
    row.login = RecordFields::toQString(*login);
    row.role = RecordFields::toQString(*role);
    row.valid = true;
    row.isAdmin = row.role == QLatin1String("admin");
    return row;
}

QVariantList MeytonApiAdminController::users() const
{
    QVariantList list;
    for (const UserRow &row : m_rows) {
        list.append(QVariantMap{{QStringLiteral("login"), row.valid ? row.login : invalidEntryText()},
                                {QStringLiteral("role"), row.role},
                                {QStringLiteral("valid"), row.valid},
                                {QStringLiteral("isAdmin"), row.isAdmin}});
    }
    return list;
}

QString MeytonApiAdminController::countText() const
{
    return QString::number(m_rows.size()) + QStringLiteral(" Benutzer");
}

QStringList MeytonApiAdminController::roles()
{
    return {QStringLiteral("user"), QStringLiteral("restricted")};
}

int MeytonApiAdminController::roleIndexFor(const QString &role)
{
    // A role not in roles(), such as "admin", gives indexOf -1, clamped to 0, which is "user".
    return std::max(0, int(roles().indexOf(role)));
}

QString MeytonApiAdminController::deleteQuestion(const QString &login)
{
    return QStringLiteral("Benutzer \"%1\" wird unwiderruflich gelöscht.").arg(login);
}

QCoro::Task<void> MeytonApiAdminController::connectToServer()
{
    // Without a provider nothing happens and no error is set.
    if (!provider())
        co_return;
    // No check of the settings here: empty settings simply make the login fail.
    const AppSettings settings = provider()->settings();
    co_await connectWith(settings);
}

QCoro::Task<void> MeytonApiAdminController::loadUsers()
{
    QPointer<MeytonApiAdminController> self(this);
    if (!api())
        co_return;
    setBusy(true);
    try {
        // The rows are replaced only after the whole request succeeded; on failure the old rows
        // stay and the error is set.
        const QList<RecordMap> users = co_await api()->listUsers();
        if (self) {
            m_rows.clear();
            for (const RecordMap &user : users)
                m_rows.append(rowOf(user));
            Q_EMIT usersChanged();
        }
    } catch (const std::exception &e) {
        if (self)
            setError(QStringLiteral("Fehler: ") + errorDisplayText(e));
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> MeytonApiAdminController::runOperation(std::function<QCoro::Task<void>(MeytonApiService &)> operation,
                                                         bool reload, QString successText)
{
    QPointer<MeytonApiAdminController> self(this);
    // A second operation while one runs, or while the list loads, is dropped, not queued.
    if (!api() || m_busy)
        co_return;
    setBusy(true);
    try {
        co_await operation(*api());
    } catch (const std::exception &e) {
        if (self) {
            Q_EMIT notice(QStringLiteral("Fehler: ") + errorDisplayText(e), QStringLiteral("error"));
            // A failed operation triggers no reload.
            setBusy(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // With reload, busy stays set until loadUsers clears it. A failed reload sets the error, but
    // the success notice still follows, since the operation itself went through.
    if (reload) {
        co_await loadUsers();
        if (!self)
            co_return;
    } else {
        setBusy(false);
    }
    Q_EMIT notice(successText, QStringLiteral("success"));
}

QCoro::Task<void> MeytonApiAdminController::addUser(QString login, QString password, QString role)
{
    // Only the login is trimmed; password and role go as typed. The lambda captures by value, so
    // the strings live as long as the request.
    login = login.trimmed();
    return runOperation([login, password, role](MeytonApiService &api) { return api.addUser(login, password, role); },
                        true, QStringLiteral("Benutzer angelegt"));
}

QCoro::Task<void> MeytonApiAdminController::changeRole(QString login, QString role)
{
    return runOperation([login, role](MeytonApiService &api) { return api.changeRole(login, role); }, true,
                        QStringLiteral("Rolle geändert"));
}

QCoro::Task<void> MeytonApiAdminController::changePassword(QString login, QString password)
{
    return runOperation([login, password](MeytonApiService &api) { return api.changePassword(login, password); },
                        false, QStringLiteral("Passwort geändert"));
}

QCoro::Task<void> MeytonApiAdminController::deleteUser(QString login)
{
    // The success text is built here, with the login as given.
    return runOperation([login](MeytonApiService &api) { return api.deleteUser(login); }, true,
                        QStringLiteral("Benutzer \"%1\" gelöscht").arg(login));
}

void MeytonApiAdminController::startConnect()
{
    // Ignored while connecting or busy. Of the other start* methods, startLoadUsers checks busy
    // itself; the operation starters rely on runOperation's check.
    if (!connecting() && !m_busy)
        connectToServer();
}

void MeytonApiAdminController::startLoadUsers()
{
    if (!m_busy)
        loadUsers();
}

void MeytonApiAdminController::startAddUser(const QString &login, const QString &password, const QString &role)
{
    addUser(login, password, role);
}

void MeytonApiAdminController::startChangeRole(const QString &login, const QString &role)
{
    changeRole(login, role);
}

void MeytonApiAdminController::startChangePassword(const QString &login, const QString &password)
{
    changePassword(login, password);
}

void MeytonApiAdminController::startDeleteUser(const QString &login)
{
    deleteUser(login);
}

void MeytonApiAdminController::setBusy(bool value)
{
    // stateChanged is emitted only on a real change.
    if (value == m_busy)
        return;
    m_busy = value;
    Q_EMIT stateChanged();
}
