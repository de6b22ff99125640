// The file dialogs as a user meets them on a desktop without Qt's GTK or portal theme (Qt's own
// widget dialog): several sheets chosen with Ctrl and Shift, upper-case extensions offered, the
// save dialog in German with "Speichern", a typed full path kept with its folder, and the folder
// of the last choice remembered in the preferences.

#include "app_setup.h"
#include "frame_wait.h"
#include "import_export_controller.h"
#include "import_file_controller.h"
#include "screen_harness.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QQuickItem>
#include <QQuickWindow>
#include "test_support.h"
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

QFileDialog *shownFileDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
}

// The names the dialog's file list shows, in its order.
QStringList listedNames(QAbstractItemView *view)
{
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    return names;
}

void clickRow(QAbstractItemView *view, const QString &name, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex index = view->model()->index(row, 0, root);
        if (index.data().toString() == name) {
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("not listed: ") + name));
}

// Enter in the name field, as a user accepts the dialog. The field may show folder suggestions in a
// popup, which takes the next key or click for itself: the user closes it with Escape first.
bool acceptWithEnter(QFileDialog *dialog, QLineEdit *name)
{
    return QTest::qWaitFor([&] {
        if (!dialog->isVisible())
            return true;
        QWidget *suggestions = name->completer() ? name->completer()->popup() : nullptr;
        if (suggestions && suggestions->isVisible())
            QTest::keyClick(suggestions, Qt::Key_Escape);
        else
            QTest::keyClick(name, Qt::Key_Return);
        return !dialog->isVisible();
    });
}

// Items made by loaders are found through the visual tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<ScreenHarness> screens;
    QTemporaryDir files;

    QSettings preferences() const { return QSettings(app->preferencesPath(), QSettings::IniFormat); }

private Q_SLOTS:
    void initTestCase() { AppSetup::configureApplication(*QCoreApplication::instance()); }

    void init()
    {
        app = std::make_unique<TempApp>();
        SyncWait::run(app->provider->loadData());
        screens = std::make_unique<ScreenHarness>(*app->provider, QSize(900, 700));
        QVERIFY(screens->show());
    }

    void cleanup()
    {
        if (QFileDialog *dialog = shownFileDialog())
            dialog->reject();
        const QStringList warnings = screens->close();
        screens.reset();
        app.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // "PDF-Datei auswählen": the dialog opens in the folder of the last choice, lists SHEET.PDF
    // beside the lower-case ones (and no other files), and Shift- and Ctrl-clicks choose several.
    void severalSheetsWithMouseAndKeys()
    {
        const QDir folder(files.path());
        QVERIFY(folder.mkpath(QStringLiteral("sheets")));
        const QString sheets = folder.filePath(QStringLiteral("sheets"));
        for (const char *name : {"a.pdf", "b.pdf", "SHEET.PDF", "notiz.txt"})
            touch(QDir(sheets).filePath(QString::fromLatin1(name)));
        app->provider->rememberDialogFile(QStringLiteral("sheets"), QUrl::fromLocalFile(QDir(sheets).filePath("a.pdf")));
        QCOMPARE(preferences().value(QStringLiteral("dialogs/sheets")).toString(), sheets);

        QQuickItem *screen = screens->push(QStringLiteral("qrc:/Ringfolio/screens/import_file/ImportFileScreen.qml"));
        QVERIFY(screen);
        clickItem(screens->window(), screen->findChild<QQuickItem *>(QStringLiteral("pickButton")));
        QTRY_VERIFY(shownFileDialog());
        QFileDialog *dialog = shownFileDialog();
        QCOMPARE(QDir(dialog->directory()).absolutePath(), sheets);
        auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        QVERIFY(list);
        QTRY_COMPARE(listedNames(list), QStringList({"a.pdf", "b.pdf", "SHEET.PDF"}));

        clickRow(list, QStringLiteral("a.pdf"));
        clickRow(list, QStringLiteral("b.pdf"), Qt::ShiftModifier);
        clickRow(list, QStringLiteral("SHEET.PDF"), Qt::ControlModifier);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *open = buttons->button(QDialogButtonBox::Open);
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Öffnen"));
        QTRY_VERIFY(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);

        auto *controller = screen->property("controller").value<ImportFileController *>();
        QTRY_COMPARE(controller->fileCount(), 3);
    }

    // "Speichern" of a backup: a German dialog whose button reads "Speichern" and is enabled as
    // soon as a name is typed; a typed full path keeps its folder; that folder is remembered and
    // the next dialog opens there.
    void saveDialogTakesATypedPath()
    {
        QQuickItem *screen = screens->push(QStringLiteral("qrc:/Ringfolio/screens/import_export/ImportExportScreen.qml"));
        QVERIFY(screen);
        auto *controller = screen->property("controller").value<ImportExportController *>();
        clickItem(screens->window(), screen->findChild<QQuickItem *>(QStringLiteral("saveButton")));
        QTRY_VERIFY(shownFileDialog());
        QFileDialog *dialog = shownFileDialog();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text().remove(QLatin1Char('&')),
                 QStringLiteral("Dateiname:"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name->text().startsWith(QStringLiteral("ringfolio_export_")));
        QPushButton *save = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save);
        QVERIFY(save);
        QCOMPARE(save->text(), QStringLiteral("Speichern"));

        const QDir folder(files.path());
        QVERIFY(folder.mkpath(QStringLiteral("Sicherungen")));
        const QString target = folder.filePath(QStringLiteral("Sicherungen/meine.zip"));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, target);
        QTRY_VERIFY(save->isEnabled());
        // Enter saves, as the button does.
        QVERIFY(acceptWithEnter(dialog, name));
        QTRY_VERIFY(QFile::exists(target));
        QTRY_VERIFY(!controller->exporting());
        QCOMPARE(preferences().value(QStringLiteral("dialogs/backup")).toString(), folder.filePath(QStringLiteral("Sicherungen")));

        // The next backup dialog opens in that folder.
        clickItem(screens->window(), screen->findChild<QQuickItem *>(QStringLiteral("saveButton")));
        QTRY_VERIFY(shownFileDialog());
        QCOMPARE(QDir(shownFileDialog()->directory()).absolutePath(), folder.filePath(QStringLiteral("Sicherungen")));
        shownFileDialog()->reject();
        QTRY_VERIFY(!controller->exporting());
    }

    // "Ordner überwachen" in the main window's settings: the folder dialog takes a typed path, the
    // card shows the folder, a sheet copied into it arrives in the list with the summary notice
    // and no click, and "Nicht mehr überwachen" clears it.
    void watchedFolderChosenInTheSettings()
    {
        screens->close();
        screens = std::make_unique<ScreenHarness>(*app->provider, QSize(1000, 800));
        QVERIFY(screens->showMainWindow());
        QQuickWindow *window = screens->window();
        QMetaObject::invokeMethod(window, "showDestination", Q_ARG(QVariant, QStringLiteral("Einstellungen")));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = findItem(window->contentItem(), QStringLiteral("watchedFolderCard"))));
        QQuickItem *chooseButton = findItem(card, QStringLiteral("chooseWatchedFolderButton"));
        QQuickItem *pathLabel = findItem(card, QStringLiteral("watchedFolderPath"));
        QCOMPARE(pathLabel->property("text").toString(), QStringLiteral("Kein Ordner gewählt"));
        QCOMPARE(chooseButton->property("text").toString(), QStringLiteral("Ordner wählen …"));

        const QString folder = QDir(files.path()).filePath(QStringLiteral("Eingang"));
        QVERIFY(QDir().mkpath(folder));
        QQuickItem *view = card->parentItem();
        while (view && !view->inherits("QQuickFlickable"))
            view = view->parentItem();
        QVERIFY(view);
        // Scrolled into view, as a user scrolls before clicking.
        const QPointF inContent = chooseButton->mapToItem(view->property("contentItem").value<QQuickItem *>(), QPointF());
        view->setProperty("contentY", std::max(0.0, inContent.y() - 200));
        QTRY_VERIFY(chooseButton->mapToScene(QPointF(0, chooseButton->height())).y() < window->height() - 80
                    && chooseButton->mapToScene(QPointF()).y() > 60);
        clickItem(window, chooseButton);
        QTRY_VERIFY(shownFileDialog());
        QFileDialog *dialog = shownFileDialog();
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, folder);
        QVERIFY(acceptWithEnter(dialog, name));
        QTRY_COMPARE(app->provider->settings().watchedFolder, folder);
        QTRY_COMPARE(pathLabel->property("text").toString(), folder);
        QCOMPARE(preferences().value(QStringLiteral("watchedFolder")).toString(), folder);

        // A sheet copied in arrives without a click.
        QVERIFY(QFile::copy(QDir(TestSupport::samplesDir()).filePath(QStringLiteral("lg_matrix_ring.pdf")),
                            QDir(folder).filePath(QStringLiteral("blatt.pdf"))));
        QQuickItem *noticeBar = findItem(window->contentItem(), QStringLiteral("noticeBar"));
        QVERIFY(noticeBar);
        QTRY_COMPARE_WITH_TIMEOUT(noticeBar->property("text").toString(),
                                  QStringLiteral("1 Ergebnis aus dem überwachten Ordner importiert"), 15000);
        QCOMPARE(app->provider->scheibenCount(), 1);

        QQuickItem *clearButton = findItem(card, QStringLiteral("clearWatchedFolderButton"));
        QTRY_VERIFY(clearButton->isVisible());
        clickItem(window, clearButton);
        QTRY_VERIFY(app->provider->settings().watchedFolder.isEmpty());
        QTRY_COMPARE(pathLabel->property("text").toString(), QStringLiteral("Kein Ordner gewählt"));
        QVERIFY(!preferences().contains(QStringLiteral("watchedFolder")));
        auto *controller = window->findChild<QObject *>(QStringLiteral("watchedFolderController"));
        QVERIFY(controller);
        QTRY_COMPARE(controller->property("folder").toString(), QString());
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
