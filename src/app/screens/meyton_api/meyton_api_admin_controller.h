#pragma once

#include "models/record_map.h"
#include "server_screen_controller.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class MeytonApiService;

// State of the server user administration: logs in with the server access of the settings, lists
// the server's users and adds, re-roles, re-passwords and deletes them. Nothing is kept locally;
// the server decides about every input. Typed passwords are passed straight to the request and
// never kept or shown.
class MeytonApiAdminController : public ServerScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QVariantList users READ users NOTIFY usersChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY usersChanged)
    Q_PROPERTY(QStringList roles READ roles CONSTANT)

public:
    // One row of the list. A user object without a text "Login" and "Role" is shown as invalid.
    struct UserRow
    {
        QString login;
        QString role;
        bool valid = false;
        bool isAdmin = false;
    };

    static QString invalidEntryText() { return QStringLiteral("(ungültiger Eintrag)"); }
    static UserRow rowOf(const RecordMap &user);

    explicit MeytonApiAdminController(QObject *parent = nullptr);
    ~MeytonApiAdminController() override;

    bool busy() const { return m_busy; }

    const QList<UserRow> &userRows() const { return m_rows; }
    // Maps with "login", "role", "valid", "isAdmin" for the list.
    QVariantList users() const;
    // "N Benutzer"
    QString countText() const;
    // The roles a user may be given: "user", "restricted" ("admin" cannot be chosen).
    static QStringList roles();
    // The role shown first when changing a user's role: its own when it can be chosen, else "user".
    Q_INVOKABLE static int roleIndexFor(const QString &role);

    // 'Benutzer "login" wird unwiderruflich gelöscht.'
    Q_INVOKABLE static QString deleteQuestion(const QString &login);

    QCoro::Task<void> connectToServer();
    QCoro::Task<void> loadUsers();
    QCoro::Task<void> addUser(QString login, QString password, QString role);
    QCoro::Task<void> changeRole(QString login, QString role);
    QCoro::Task<void> changePassword(QString login, QString password);
    QCoro::Task<void> deleteUser(QString login);

    // For the screen: the same steps, started without waiting.
    Q_INVOKABLE void startConnect();
    Q_INVOKABLE void startLoadUsers();
    Q_INVOKABLE void startAddUser(const QString &login, const QString &password, const QString &role);
    Q_INVOKABLE void startChangeRole(const QString &login, const QString &role);
    Q_INVOKABLE void startChangePassword(const QString &login, const QString &password);
    Q_INVOKABLE void startDeleteUser(const QString &login);

Q_SIGNALS:
    void usersChanged();
    // kind: "success" or "error"
    void notice(const QString &text, const QString &kind);

protected:
    QCoro::Task<void> loggedIn() override { return loadUsers(); }

private:
    void setBusy(bool value);
    // Runs one user operation: busy while it runs, then the list again when reload, the green
    // notice on success, the red one with the error on failure.
    QCoro::Task<void> runOperation(std::function<QCoro::Task<void>(MeytonApiService &)> operation, bool reload,
                                   QString successText);

    bool m_busy = false;
    QList<UserRow> m_rows;
};
