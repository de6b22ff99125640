// "Drucken / als PDF speichern" on the result detail as a user meets it: the button, its menu, the
// save dialog with the proposed name, the written sheet read back with poppler; and the print
// dialog where the build has one.

#include "app_setup.h"
#include "ergebnis_druck_controller.h"
#include "frame_wait.h"
#include "pdf_pages.h"
#include "record_builders.h"
#include "result_sheet.h"
#include "screen_harness.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#ifdef RINGFOLIO_TEST_PRINT_DIALOG
#include <QPrintDialog>
#endif

// Links in the QML module's plugin so that the detail screen can be loaded from its qrc path in
// this test binary.
Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

// Returns the first visible top-level widget of the given dialog type, or null if there is none,
// so a hidden dialog of that type does not count; callers poll it with QTRY_VERIFY because the
// dialogs open only after the click's events are handled.
template<typename Dialog>
Dialog *shown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestErgebnisDruck : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    // init and cleanup recreate the screens and the app for each test; only the temporary folder
    // lives as long as the test object.
    std::unique_ptr<ScreenHarness> screens;
    // The folder stays in place for all tests in this object, so a sheet written in one test stays
    // on disk until the object is destroyed.
    QTemporaryDir files;

    // A stored result of three series with positions, opened in its detail.
    QQuickItem *openDetail(bool positions)
    {
        // The name holds umlauts and a comma, so the proposed file name has to carry the umlauts
        // and replace the comma; the date and time feed the name's prefix (see the check on the
        // proposed name).
        Scheibe s = makeScheibe(4711, QStringLiteral("2024-03-01T14:30:00.000"), QStringLiteral("Ärmel, Jürgen"));
        // SyncWait::run blocks until the store has added the record and yields its new id;
        // positions decides whether the hits carry positions, which decides whether the sheet has
        // a hit picture.
        const qint64 id = SyncWait::run(app->provider->addScheibe(ResultRecord{s, makeSerien(3), makeTreffer(3, 10, positions)}));
        // The detail is given the stored copy, found by id, rather than the local value, so it
        // carries what the store assigned; if no stored copy matches, null is returned and the
        // caller's QVERIFY fails.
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
        // The button is only enabled once the series are read, so this waits for it instead of
        // clicking at once.
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->property("toolTipText").toString(), QStringLiteral("Drucken / als PDF speichern"));
        clickItem(screens->window(), button);
        // Without a print dialog in the build, the click on the button is the whole choice and
        // there is no menu to open.
        if (!ErgebnisDruckController::canPrint())
            return;
        auto *item = detail->findChild<QQuickItem *>(QString::fromLatin1(menuItem));
        QVERIFY(item);
        // The entry is only clicked once it is visible, laid out with a height and fully opaque,
        // that is, after the menu has finished opening.
        QTRY_VERIFY(item->isVisible() && item->height() > 0 && item->opacity() == 1.0);
        clickItem(screens->window(), item);
    }

private Q_SLOTS:
    void initTestCase() { AppSetup::configureApplication(*QCoreApplication::instance()); }

    // Each test gets a fresh temporary app whose data is loaded synchronously before the 900 × 700
    // window shows it.
    void init()
    {
        app = std::make_unique<TempApp>();
        SyncWait::run(app->provider->loadData());
        screens = std::make_unique<ScreenHarness>(*app->provider, QSize(900, 700));
        QVERIFY(screens->show());
    }

    void cleanup()
    {
        // A file or print dialog left open, for instance by a failed check, is rejected here so
        // that the next test starts with no dialog open.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        // The warnings collected by the window are checked only after the window and the app are
        // torn down, because a failing QVERIFY2 would return before the reset calls.
        const QStringList warnings = screens->close();
        screens.reset();
        app.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // "Als PDF speichern": the save dialog proposes the sheet's name in the folder last used; the
    // written file is the sheet (A4, the shooter, each series), and a notice names it.
    void saveAsPdf()
    {
        const QString folder = files.filePath(QStringLiteral("Blätter"));
        QVERIFY(QDir().mkpath(folder));
        // Remembering a file under this key is what makes the save dialog start in that folder;
        // the file itself need not exist.
        app->provider->rememberDialogFile(QStringLiteral("printSheet"), QUrl::fromLocalFile(QDir(folder).filePath("alt.pdf")));
        QQuickItem *detail = openDetail(true);
        QVERIFY(detail);
        choose(detail, "savePdfItem");

        QTRY_VERIFY(shown<QFileDialog>());
        QFileDialog *dialog = shown<QFileDialog>();
        QCOMPARE(QDir(dialog->directory()).absolutePath(), folder);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // Only the prefix is fixed: 2024-03-01T14:30 gives 2024-03-01_1430, then the discipline
        // LG, then Ärmel, Jürgen as Ärmel_Jürgen; whatever follows the last underscore is not
        // checked.
        const QString proposed = detail->findChild<ErgebnisDruckController *>()->proposedName();
        QVERIFY(proposed.startsWith(QStringLiteral("2024-03-01_1430_LG_Ärmel_Jürgen_")));
        // The dialog fills in the name after it is shown, so the comparison is retried until the
        // text arrives.
        QTRY_COMPARE(name->text(), proposed);
        name->setFocus();
        // Selecting everything first makes the typed name replace the proposed one instead of
        // being added to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("blatt.pdf"));
        QPushButton *save = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save);
        // The Save button becomes enabled only after the name field has changed, so this waits for
        // it.
        QTRY_VERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);

        const QString target = QDir(folder).filePath(QStringLiteral("blatt.pdf"));
        // The notice is a kind prefix followed by the file name alone, without the folder.
        QTRY_VERIFY(screens->notices().contains(QStringLiteral("success:Gespeichert: blatt.pdf")));
        const PdfPages pdf = readPdfFile(target);
        QCOMPARE(pdf.count(), 1);
        // 595 × 842 points, rounded, is an A4 page in PDF units.
        QCOMPARE(qRound(pdf.sizes[0].width()), 595);
        QCOMPARE(qRound(pdf.sizes[0].height()), 842);
        // Each expected text must be on the single page; QVERIFY2 names the missing one.
        for (const QString &expected : {QStringLiteral("Ärmel, Jürgen"), QStringLiteral("401.2 (385)"), QStringLiteral("Serie 3"),
                                        QStringLiteral("Trefferbild")})
            QVERIFY2(pdf.texts[0].contains(expected), qPrintable(expected));
    }

#ifdef RINGFOLIO_TEST_PRINT_DIALOG
    // "Drucken": Qt's print dialog; printed to a file there, the same sheet arrives.
    void printThroughTheDialog()
    {
        // Without hit positions, this sheet must not contain the hit picture, which the last check
        // confirms.
        QQuickItem *detail = openDetail(false);
        QVERIFY(detail);
        choose(detail, "printItem");
        QTRY_VERIFY(shown<QPrintDialog>());
        QPrintDialog *dialog = shown<QPrintDialog>();
        const QString target = files.filePath(QStringLiteral("gedruckt.pdf"));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(fileName);
        // With an installed printer the file-name field is disabled, and the test skips instead of
        // printing to a device.
        if (!fileName->isEnabled())
            QSKIP("a printer is installed: the dialog does not print to a file by default");
        fileName->setText(target);
        dialog->accept();
        // Exactly one notice starting with the print success text must appear; a second one would
        // fail the check.
        QTRY_VERIFY(screens->notices().filter(QStringLiteral("success:Gedruckt")).size() == 1);
        const PdfPages pdf = readPdfFile(target);
        QCOMPARE(pdf.count(), 1);
        QCOMPARE(qRound(pdf.sizes[0].width()), 595);
        QVERIFY(pdf.texts[0].contains(QStringLiteral("Ärmel, Jürgen")));
        QVERIFY(!pdf.texts[0].contains(QStringLiteral("Trefferbild")));
    }
#endif
};

QTEST_MAIN(TestErgebnisDruck)
#include "tst_ergebnis_druck.moc"
