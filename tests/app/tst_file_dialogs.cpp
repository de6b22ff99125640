// The file dialogs as a user meets them on a desktop without Qt's GTK or portal theme (Qt's own
// widget dialog): several sheets chosen with Ctrl and Shift, upper-case extensions offered, the
// save dialog in German with "Speichern", a typed full path kept with its folder, and the folder
// of the last choice remembered in the preferences. "Drucken / als PDF speichern" on the result
// detail: its menu, the save dialog with the sheet's name, the written sheet read back with
// poppler; and Qt's print dialog where the build has one.

#include "app_setup.h"
#include "frame_wait.h"
#include "ergebnis_druck_controller.h"
#include "import_export_controller.h"
#include "import_file_controller.h"
#include "pdf_pages.h"
#include "record_builders.h"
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

#ifdef RINGFOLIO_TEST_PRINT_DIALOG
#include <QPrintDialog>
#endif

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

// The visible dialog of that kind (a file or a print dialog), or none.
template<typename Dialog = QFileDialog>
Dialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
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

    // A stored result of three series with positions, opened in its detail.
    QQuickItem *openDetail(bool positions)
    {
        Scheibe s = makeScheibe(4711, QStringLiteral("2024-03-01T14:30:00.000"), QStringLiteral("Ärmel, Jürgen"));
        const qint64 id = SyncWait::run(app->provider->addScheibe(ResultRecord{s, makeSerien(3), makeTreffer(3, 10, positions)}));
        for (const Scheibe &stored : app->provider->scheiben()) {
            if (stored.id == id)
                return screens->push(QStringLiteral("qrc:/Ringfolio/screens/ergebnisse/ErgebnisDetailScreen.qml"),
                                     {{QStringLiteral("scheibe"), QVariant::fromValue(stored)}});
        }
        return nullptr;
    }

    // Clicks the print button once the series are read; with a print dialog in the build, the
    // menu entry of that name.
    void choose(QQuickItem *detail, const char *menuItem)
    {
        QQuickItem *button = detail->findChild<QQuickItem *>(QStringLiteral("printButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->property("toolTipText").toString(), QStringLiteral("Drucken / als PDF speichern"));
        clickItem(screens->window(), button);
        if (!ErgebnisDruckController::canPrint())
            return;
        auto *item = detail->findChild<QQuickItem *>(QString::fromLatin1(menuItem));
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible() && item->height() > 0 && item->opacity() == 1.0);
        clickItem(screens->window(), item);
    }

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
        if (QFileDialog *dialog = shownDialog())
            dialog->reject();
#ifdef RINGFOLIO_TEST_PRINT_DIALOG
        if (QPrintDialog *dialog = shownDialog<QPrintDialog>())
            dialog->reject();
#endif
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
        QTRY_VERIFY(shownDialog());
        QFileDialog *dialog = shownDialog();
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
        QTRY_VERIFY(shownDialog());
        QFileDialog *dialog = shownDialog();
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
        QTRY_VERIFY(shownDialog());
        QCOMPARE(QDir(shownDialog()->directory()).absolutePath(), folder.filePath(QStringLiteral("Sicherungen")));
        shownDialog()->reject();
        QTRY_VERIFY(!controller->exporting());
    }

    // "Als PDF speichern": the save dialog proposes the sheet's name in the folder last used; the
    // written file is the sheet (A4, the shooter, each series), and a notice names it.
    void saveAsPdf()
    {
        const QString folder = files.filePath(QStringLiteral("Blätter"));
        QVERIFY(QDir().mkpath(folder));
        app->provider->rememberDialogFile(QStringLiteral("printSheet"), QUrl::fromLocalFile(QDir(folder).filePath("alt.pdf")));
        QQuickItem *detail = openDetail(true);
        QVERIFY(detail);
        choose(detail, "savePdfItem");

        QTRY_VERIFY(shownDialog());
        QFileDialog *dialog = shownDialog();
        QCOMPARE(QDir(dialog->directory()).absolutePath(), folder);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        const QString proposed = detail->findChild<ErgebnisDruckController *>()->proposedName();
        QVERIFY(proposed.startsWith(QStringLiteral("2024-03-01_1430_LG_Ärmel_Jürgen_")));
        QTRY_COMPARE(name->text(), proposed);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("blatt.pdf"));
        QPushButton *save = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save);
        QTRY_VERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);

        const QString target = QDir(folder).filePath(QStringLiteral("blatt.pdf"));
        QTRY_VERIFY(screens->notices().contains(QStringLiteral("success:Gespeichert: blatt.pdf")));
        const PdfPages pdf = readPdfFile(target);
        QCOMPARE(pdf.count(), 1);
        QCOMPARE(qRound(pdf.sizes[0].width()), 595);
        QCOMPARE(qRound(pdf.sizes[0].height()), 842);
        for (const QString &expected : {QStringLiteral("Ärmel, Jürgen"), QStringLiteral("401.2 (385)"), QStringLiteral("Serie 3"),
                                        QStringLiteral("Hüllkreisradius")})
            QVERIFY2(pdf.texts[0].contains(expected), qPrintable(expected));
    }

#ifdef RINGFOLIO_TEST_PRINT_DIALOG
    // "Drucken": Qt's print dialog; printed to a file there (no printer is installed here), the
    // same sheet arrives.
    void printThroughTheDialog()
    {
        QQuickItem *detail = openDetail(false);
        QVERIFY(detail);
        choose(detail, "printItem");
        QTRY_VERIFY(shownDialog<QPrintDialog>());
        QPrintDialog *dialog = shownDialog<QPrintDialog>();
        const QString target = files.filePath(QStringLiteral("gedruckt.pdf"));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(fileName);
        if (!fileName->isEnabled())
            QSKIP("a printer is installed: the dialog does not print to a file by default");
        fileName->setFocus();
        fileName->selectAll();
        QTest::keyClicks(fileName, target);
        // Folder suggestions of the name field close first, or they take the click.
        if (QWidget *suggestions = fileName->completer() ? fileName->completer()->popup() : nullptr;
            suggestions && suggestions->isVisible())
            QTest::keyClick(suggestions, Qt::Key_Escape);
        QTRY_VERIFY(!fileName->completer() || !fileName->completer()->popup()->isVisible());
        QPushButton *print = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(print);
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_VERIFY(screens->notices().contains(QStringLiteral("success:Gespeichert: gedruckt.pdf")));
        const PdfPages pdf = readPdfFile(target);
        QCOMPARE(pdf.count(), 1);
        QCOMPARE(qRound(pdf.sizes[0].width()), 595);
        QVERIFY(pdf.texts[0].contains(QStringLiteral("Ärmel, Jürgen")));
        QVERIFY(!pdf.texts[0].contains(QStringLiteral("Hüllkreisradius")));
    }
#endif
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
        QTRY_VERIFY(shownDialog());
        QFileDialog *dialog = shownDialog();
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
