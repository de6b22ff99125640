// The two scoring-server screens in a window, against the simulator: each state loads without a
// QML warning, the connection starts after the first frame, and the dialogs send what they
// should (Enter answers yes, the role drop-down sends the current role until one is picked,
// typed passwords leave their fields once sent).

#include "app_setup.h"
#include "meyton_api_admin_controller.h"
#include "meyton_api_import_controller.h"
#include "frame_wait.h"
#include "server_test_case.h"
#include "screen_harness.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Registers the statically linked QML module so the qrc screen URLs below resolve to its
// registered types when the harness loads them.
Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

// Handed to the ServerTestCase base in the constructor; the test slots never use it themselves.
const std::string adminPassword = "screens-sim-passwort";

// Resource paths that push() loads; each test pushes one of these two screens onto a freshly shown
// harness.
const QString importUrl = QStringLiteral("qrc:/Ringfolio/screens/meyton_api/MeytonApiImportScreen.qml");
const QString adminUrl = QStringLiteral("qrc:/Ringfolio/screens/meyton_api/MeytonApiAdminScreen.qml");

} // namespace

// Each slot runs against one simulator started once in initTestCase, but with a new app, harness
// and window built in init and torn down in cleanup, so screen state never carries over between
// tests.
class TestMeytonApiScreens : public ServerTestCase
{
    Q_OBJECT

public:
    TestMeytonApiScreens()
        : ServerTestCase(adminPassword)
    {
    }

private:
    // Built on the provider of m_app, so it must be destroyed before m_app; cleanup resets it
    // first for that reason.
    std::unique_ptr<ScreenHarness> m_screens;
    // Owned by the harness and valid only between init and cleanup; every mouse click and key
    // press in the tests goes to this window.
    QQuickWindow *m_window = nullptr;

    QQuickItem *push(const QString &url) { return m_screens->push(url); }

    template<typename T>
    T *controllerOf(QQuickItem *screen)
    {
        // QVariant::value<T *>() yields nullptr when the screen has no such property or it holds
        // another type, which is why callers QVERIFY the result.
        return screen->property("controller").value<T *>();
    }

    QObject *child(QObject *root, const char *name)
    {
        // findChild searches the whole QObject subtree by objectName; the warning names the
        // missing item so a renamed objectName shows up in the log instead of only as a null
        // result.
        QObject *found = root->findChild<QObject *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }

    bool visible(QObject *root, const char *name)
    {
        QObject *item = child(root, name);
        // A missing item counts as not visible, so the negated checks also pass when the item does
        // not exist at all.
        return item && item->property("visible").toBool();
    }

    // Items of that name below root in the item tree (list delegates included).
    static void itemsNamed(QQuickItem *root, const QString &name, QList<QQuickItem *> &found)
    {
        // Walks childItems, the visual tree, rather than QObject children, collecting depth-first
        // with a parent ahead of its descendants.
        for (QQuickItem *item : root->childItems()) {
            if (item->objectName() == name)
                found << item;
            itemsNamed(item, name, found);
        }
    }

    // Convenience overload so callers can pass a plain literal and get the list back.
    QList<QQuickItem *> itemsNamed(QQuickItem *root, const char *name)
    {
        QList<QQuickItem *> found;
        itemsNamed(root, QString::fromLatin1(name), found);
        return found;
    }

    // A real mouse click in the middle of the item.
    void click(QObject *object)
    {
        auto *item = qobject_cast<QQuickItem *>(object);
        // QVERIFY returns from this void helper on failure, so no click is sent for a non-item.
        QVERIFY(item);
        // QTest clicks the window, not the item, so the centre is mapped to scene coordinates: a
        // 100×40 item at scene position (10,20) is clicked at (60,40), and whatever lies on top
        // there receives it.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    void type(const char *text)
    {
        // Sends each character as its own key press to whatever item has focus in the window, so
        // the right field must be focused first; " bruno " is seven presses, spaces included.
        for (const char *c = text; *c; ++c)
            QTest::keyClick(m_window, *c);
    }

    // Entries read back as "kind:text", for example "success:Benutzer angelegt".
    QStringList notices() const { return m_screens->notices(); }
    QString lastNotice() const
    {
        const QStringList list = notices();
        // An empty string when nothing was noticed yet, so comparisons simply fail instead of
        // indexing an empty list.
        return list.isEmpty() ? QString() : list.last();
    }

    // The last request of that method and path, or an empty one.
    ScoringSimulator::ReceivedRequest lastRequest(const std::string &method, const std::string &target)
    {
        // Stays default-constructed when nothing matches; callers check method.empty() to know no
        // such request arrived, and the loop keeps overwriting so the latest match wins.
        ScoringSimulator::ReceivedRequest found;
        for (const auto &request : m_sim->received()) {
            if (request.method == method && request.target == target)
                found = request;
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Done once before the simulator starts; stopServer in cleanupTestCase is the matching
        // step.
        AppSetup::configureApplication(*QCoreApplication::instance());
        QVERIFY(startServer());
    }

    void cleanupTestCase() { stopServer(); }

    void init()
    {
        freshApp();
        // The harness wraps the provider of the app freshApp just created, so freshApp must come
        // first.
        m_screens = std::make_unique<ScreenHarness>(*m_app->provider);
        QVERIFY(m_screens->show());
        m_window = m_screens->window();
    }

    void cleanup()
    {
        // One rendered frame after the last step lets warnings from the final screen state reach
        // the harness before it closes.
        QVERIFY(waitForFrame(m_window));
        // close() returns the QML warnings collected while the screen was shown; they are checked
        // only after both resets so a failure still tears everything down.
        const QStringList warnings = m_screens->close();
        m_screens.reset();
        m_app.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void importNotConfigured()
    {
        // An empty API password makes the screen report "not configured" without sending anything,
        // which the empty received list confirms.
        configure({.apiPassword = QString()});
        QQuickItem *screen = push(importUrl);
        QVERIFY(screen);
        QTRY_VERIFY(visible(screen, "errorView"));
        QCOMPARE(child(screen, "errorText")->property("text").toString(),
                 MeytonApiImportController::notConfiguredText());
        QVERIFY(visible(screen, "reconnectButton"));
        QVERIFY(!visible(screen, "listView"));
        QVERIFY(m_sim->received().empty());
    }

    void importConnectionError()
    {
        // A port where nobody listens.
        QTcpServer closed;
        // Binding port 0 picks a free ephemeral port; closing it right away leaves a port where
        // connects are refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        configure({.apiEndpoint = QStringLiteral("http://127.0.0.1:%1").arg(port)});
        QQuickItem *screen = push(importUrl);
        QTRY_VERIFY(visible(screen, "errorView"));
        // The screen prefixes the connection error detail with this fixed line.
        QVERIFY(child(screen, "errorText")->property("text").toString().startsWith("Verbindung fehlgeschlagen:\n"));
    }

    // An http endpoint beyond the local network: the screen asks before the password goes out
    // ("Abbrechen" leaves it unsent and says why), "Verbinden" connects. (0.0.0.0 reaches the
    // simulator here but counts as no local address.)
    void importAsksBeforeTheClearTextPassword()
    {
        // Same host and port as the simulator, only the address swapped.
        configure({.apiEndpoint = QString(m_base).replace(QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0"))});
        QQuickItem *screen = push(importUrl);
        QObject *dialog = child(screen, "clearTextDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Passwort unverschlüsselt senden?"));
        // Cancelling must close the dialog, show the error view and send nothing, checked in that
        // order.
        click(child(dialog, "cancelButton"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_VERIFY(visible(screen, "errorView"));
        QVERIFY(child(screen, "errorText")->property("text").toString().startsWith("Nicht verbunden:\n"));
        QVERIFY(m_sim->received().empty());

        // Reconnect opens the same question again; confirming it lets the request out, so the list
        // view appears and the simulator sees traffic.
        click(child(screen, "reconnectButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(child(dialog, "confirmButton"));
        QTRY_VERIFY(visible(screen, "listView"));
        QVERIFY(!m_sim->received().empty());
    }

    void importListSelectAndConfirm()
    {
        QQuickItem *screen = push(importUrl);
        auto *controller = controllerOf<MeytonApiImportController>(screen);
        QVERIFY(controller);
        QTRY_VERIFY(visible(screen, "listView"));
        QObject *list = child(screen, "entryList");
        // The simulator serves at least five entries for today; the count is polled because the
        // list fills asynchronously.
        QTRY_VERIFY(list->property("count").toInt() >= 5);
        QVERIFY(visible(screen, "filterChips"));
        QVERIFY(visible(screen, "selectAll"));
        // The import button stays hidden until at least one entry is selected.
        QVERIFY(!visible(screen, "importButton"));
        QCOMPARE(child(screen, "headerText")->property("text").toString(), "Verbunden · Heute");

        // One entry through its checkbox, then all through the checkbox line.
        const QList<QQuickItem *> boxes = itemsNamed(screen, "entryCheckBox");
        QVERIFY(!boxes.isEmpty());
        // Clicks the first checkbox delegate found depth-first; selectedCount is polled because
        // the change reaches the controller through QML.
        click(boxes.first());
        QTRY_COMPARE(controller->selectedCount(), 1);
        QCOMPARE(child(screen, "importButtonText")->property("text").toString(), "1 Scheibe importieren");
        click(child(screen, "selectAll"));
        QTRY_VERIFY(controller->allSelected());
        QVERIFY(visible(screen, "importButton"));
        // Then ask; "Abbrechen" (here Escape) imports nothing.
        QCOMPARE(child(screen, "importButtonText")->property("text").toString(),
                 QStringLiteral("%1 Scheiben importieren").arg(controller->items().size()));
        QObject *dialog = child(screen, "importDialog");
        // Opened directly instead of through the import button, so the test drives the dialog
        // alone.
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("message").toString(),
                 QStringLiteral("%1 Scheiben werden importiert.").arg(controller->items().size()));
        // Escape closes the dialog as a cancel; the provider still holding zero Scheiben proves
        // nothing was imported.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(m_app->provider->scheibenCount(), 0);

        // "Importieren": every entry is stored, the stored marks show.
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(child(dialog, "confirmButton"));
        // Polled until the provider holds one Scheibe per listed entry, then until loading ends,
        // before the notice and the hidden button are read.
        QTRY_COMPARE(m_app->provider->scheibenCount(), int(controller->items().size()));
        QTRY_VERIFY(!controller->loading());
        QCOMPARE(lastNotice(), QStringLiteral("success:%1 Scheiben importiert").arg(controller->items().size()));
        QVERIFY(!visible(screen, "importButton"));
    }

    void adminListAndDialogs()
    {
        // With the admin account these make at least three users, the count polled for below.
        m_sim->putUser("anna", "anna-passwort-1", "user");
        m_sim->putUser("trainer", "trainer-passwort", "trainer");
        QQuickItem *screen = push(adminUrl);
        auto *controller = controllerOf<MeytonApiAdminController>(screen);
        QTRY_VERIFY(visible(screen, "userView"));
        QTRY_VERIFY(child(screen, "userList")->property("count").toInt() >= 3);
        QCOMPARE(child(screen, "countText")->property("text").toString(), controller->countText());

        // Role change of a role that cannot be chosen: "user" is shown, the current role is sent.
        QVariant ignored;
        // Both arguments are "trainer", a role the drop-down cannot offer, so it shows "user"
        // while the dialog must still send the current role untouched.
        QMetaObject::invokeMethod(screen, "askRole", Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, "trainer"),
                                  Q_ARG(QVariant, "trainer"));
        QObject *roleDialog = child(screen, "changeRoleDialog");
        QTRY_VERIFY(roleDialog->property("opened").toBool());
        QCOMPARE(roleDialog->property("title").toString(), "Rolle ändern – trainer");
        QCOMPARE(child(roleDialog, "roleBox")->property("currentText").toString(), "user");
        // Cleared so lastRequest only sees what the confirm button sends.
        m_sim->clearReceived();
        click(child(roleDialog, "confirmButton"));
        QTRY_VERIFY(!lastRequest("PUT", "/api/users/trainer/role").method.empty());
        QCOMPARE(lastRequest("PUT", "/api/users/trainer/role").body, std::string(R"({"role":"trainer"})"));
        QTRY_VERIFY(!controller->busy());
        // The request is still refused with 422, and the controller turns that into an error
        // notice once it is no longer busy.
        QVERIFY(lastNotice().startsWith("error:Fehler: Exception: API-Fehler 422: "));

        // Add: Enter in the password field answers yes; the login is trimmed, the field emptied.
        QMetaObject::invokeMethod(screen->property("addDialog").value<QObject *>(), "open");
        QObject *addDialog = child(screen, "addUserDialog");
        QTRY_VERIFY(addDialog->property("opened").toBool());
        auto *loginField = qobject_cast<QQuickItem *>(child(addDialog, "loginField"));
        // Opening moves focus to the login field, so typing lands there without a click.
        QTRY_VERIFY(loginField->hasActiveFocus());
        type(" bruno ");
        auto *passwordField = qobject_cast<QQuickItem *>(child(addDialog, "passwordField"));
        passwordField->forceActiveFocus();
        type("geheim und lang");
        QCOMPARE(passwordField->property("echoMode").toInt(), 2); // TextInput.Password
        click(child(passwordField, "eyeButton"));
        QCOMPARE(passwordField->property("echoMode").toInt(), 0); // TextInput.Normal
        m_sim->clearReceived();
        // Return in the focused password field confirms the dialog; the body shows the trimmed
        // login and the default role "user".
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!lastRequest("POST", "/api/users").method.empty());
        QCOMPARE(lastRequest("POST", "/api/users").body,
                 std::string(R"({"login":"bruno","password":"geheim und lang","role":"user"})"));
        // Compared without polling: the field is already empty by the time the request has
        // arrived.
        QCOMPARE(passwordField->property("text").toString(), QString());
        QTRY_COMPARE(lastNotice(), "success:Benutzer angelegt");

        // Password change: no reload.
        QMetaObject::invokeMethod(screen, "askPassword", Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, "anna"));
        QObject *passwordDialog = child(screen, "changePasswordDialog");
        QTRY_VERIFY(passwordDialog->property("opened").toBool());
        QCOMPARE(passwordDialog->property("title").toString(), "Passwort ändern – anna");
        // Typed straight into the dialog's focused field.
        type("anna-neu-12345");
        m_sim->clearReceived();
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(lastNotice(), "success:Passwort geändert");
        // Exactly one request, the password change itself, so no user list reload followed.
        QCOMPARE(m_sim->received().size(), size_t(1));
        QCOMPARE(child(passwordDialog, "passwordField")->property("text").toString(), QString());

        // Delete: the question names the login in quotes.
        QMetaObject::invokeMethod(screen, "askDelete", Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, "anna"));
        QObject *deleteDialog = child(screen, "deleteUserDialog");
        QTRY_VERIFY(deleteDialog->property("opened").toBool());
        QCOMPARE(deleteDialog->property("message").toString(), "Benutzer \"anna\" wird unwiderruflich gelöscht.");
        QTest::keyClick(m_window, Qt::Key_Return); // Enter answers yes
        QTRY_COMPARE(lastNotice(), "success:Benutzer \"anna\" gelöscht");
    }

    void adminInvalidEntryHasNoButtons()
    {
        // The second entry has a numeric Login and no Role, making it invalid; the first is a
        // valid admin.
        m_sim->script("GET", "/api/users", {200, R"([{"Login":"admin","Role":"admin"},{"Login":7}])"});
        QQuickItem *screen = push(adminUrl);
        QTRY_COMPARE(child(screen, "userList")->property("count").toInt(), 2);
        // The delegates are created after the model count changes, so both are polled.
        QTRY_COMPARE(itemsNamed(screen, "userLogin").size(), 2);
        const QList<QQuickItem *> logins = itemsNamed(screen, "userLogin");
        const QList<QQuickItem *> passwordButtons = itemsNamed(screen, "passwordButton");
        QCOMPARE(logins.size(), 2);
        int shown = 0;
        // Hidden buttons of the invalid entry stay in the tree, so visible ones are counted rather
        // than found ones.
        for (QQuickItem *button : passwordButtons)
            shown += button->isVisible();
        QCOMPARE(shown, 1); // the admin only; the invalid entry has none
        QStringList texts;
        for (QQuickItem *login : logins)
            texts << login->property("text").toString();
        QVERIFY(texts.contains("(ungültiger Eintrag)"));
        // Every delete button is hidden here, the admin's included.
        for (QQuickItem *button : itemsNamed(screen, "deleteButton"))
            QVERIFY(!button->isVisible());
    }
};

// Supplies main(), which creates the application object and runs the private slots; the moc
// include is needed because Q_OBJECT sits in a .cpp file.
QTEST_MAIN(TestMeytonApiScreens)
#include "tst_meyton_api_screens.moc"
