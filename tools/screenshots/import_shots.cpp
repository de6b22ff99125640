/*
 * Steps through the file import, the QR screen without a camera and the manual entry form. It uses
 * typed controllers read from each screen's "controller" property. Scratch files are written into
 * inputs.scratchDir: a fake PDF for the error card and twelve numbered copies for the drop. One
 * progress picture is grabbed from inside a stateChanged handler while the import runs; every
 * other picture goes through shoot. The function returns early only when a screen or its
 * controller cannot be found; any failed shot only clears ok.
 */
#include "import_shots.h"

#include "ergebnis_erfassen_controller.h"
#include "import_file_controller.h"
#include "main_screen_controller.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

namespace ImportShots {

namespace {

// Waits for ms milliseconds while still running the event loop, so the window keeps updating.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Scrolls the entry form to its end.
void scrollToEnd(QQuickItem *page)
{
    auto *scroll = page->findChild<QQuickItem *>(QStringLiteral("formScroll"));
    // The scroll view's contentItem is taken as the flickable whose contentY is moved.
    auto *flickable = scroll ? scroll->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!flickable)
        return;
    const qreal end = flickable->property("contentHeight").toReal() - flickable->height();
    flickable->setProperty("contentY", qMax<qreal>(0, end));
}

template<typename T>
T *controllerOf(QObject *screen)
{
    // qobject_cast gives nullptr when the controller is missing or of another type, so the null
    // checks in run cover both cases.
    return screen ? qobject_cast<T *>(screen->property("controller").value<QObject *>()) : nullptr;
}

} // namespace

bool run(QQuickWindow *window, AppProvider &provider, const Inputs &inputs,
         const std::function<bool(const QString &)> &shoot, const std::function<bool(const QString &)> &grab)
{
    Q_UNUSED(provider);
    bool ok = true;
    auto *mainScreen = window->findChild<QQuickItem *>(QStringLiteral("mainScreen"));
    auto *navigation = controllerOf<MainScreenController>(mainScreen);
    if (!navigation)
        return false;

    // "Datei öffnen": empty, a chosen file, the error card, several files in progress.
    navigation->select(3);
    ok &= shoot(QStringLiteral("import_datei_leer"));
    auto *fileScreen = window->findChild<QQuickItem *>(QStringLiteral("importFileScreen"));
    auto *files = controllerOf<ImportFileController>(fileScreen);
    if (!files)
        return false;
    // A file that only looks like a PDF, for the error card.
    const QString broken = QDir(inputs.scratchDir).filePath(QStringLiteral("Vereinsmeisterschaft_2024.pdf"));
    {
        // The inner block closes the file before it is chosen for import.
        QFile file(broken);
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4\nkein Ergebnisblatt\n");
    }
    files->chooseFiles({QUrl::fromLocalFile(broken)});
    ok &= shoot(QStringLiteral("import_datei_gewaehlt"));
    files->startImport();
    pause(300);
    ok &= shoot(QStringLiteral("import_datei_fehler"));

    QList<QUrl> dropped;
    // Twelve dropped files, two of them no result sheet.
    for (int i = 1; i <= 12; ++i) {
        // arg(i, 2, 10, '0') pads the number to two digits, so 4 gives "ergebnis_04.pdf" and the
        // names sort in order.
        const QString copy = QDir(inputs.scratchDir).filePath(QStringLiteral("ergebnis_%1.pdf").arg(i, 2, 10, QLatin1Char('0')));
        // QFile::copy does not overwrite an existing file, so a copy left over from an earlier
        // round is removed first.
        QFile::remove(copy);
        // Files 4 and 9 are copies of the fake PDF; the other ten are copies of the real sheet.
        QFile::copy(i == 4 || i == 9 ? broken : inputs.sheetPdf, copy);
        dropped << QUrl::fromLocalFile(copy);
    }
    // The import runs between frames; the picture is taken the moment the third file is done.
    bool grabbed = false;
    auto connection = QObject::connect(files, &ImportFileController::stateChanged, files, [&] {
        // The handler can fire many times; grabbed limits it to one picture, taken while importing
        // when progressDone reaches 3.
        if (!grabbed && files->importing() && files->progressDone() == 3) {
            grabbed = true;
            ok &= grab(QStringLiteral("import_datei_fortschritt"));
        }
    });
    QMetaObject::invokeMethod(fileScreen, "importDropped", Q_ARG(QVariant, QVariant::fromValue(dropped)));
    // Waits at most 200 pauses of 20 ms, about 4 s, while the import is still running.
    for (int i = 0; i < 200 && files->importing(); ++i)
        pause(20);
    QObject::disconnect(connection);
    // The run fails when the state with three files done was never seen during the import.
    ok &= grabbed;
    ok &= shoot(QStringLiteral("import_datei_zusammenfassung"));
    files->clearFile();

    // "QR Code" on a machine without a camera.
    QMetaObject::invokeMethod(window, "hideNotice");
    navigation->select(2);
    ok &= shoot(QStringLiteral("qr_ohne_kamera"));
    navigation->select(0);
    pause(300);

    // Manual entry: empty, after a failed validation, with a picture and with a PDF, the pickers.
    auto *list = window->findChild<QQuickItem *>(QStringLiteral("ergebnisseScreen"));
    auto *add = list ? list->findChild<QQuickItem *>(QStringLiteral("addButton")) : nullptr;
    if (!add)
        return false;
    QMetaObject::invokeMethod(add, "clicked");
    pause(500);
    QQuickItem *entry = window->findChild<QQuickItem *>(QStringLiteral("ergebnisErfassenScreen"));
    auto *form = controllerOf<ErgebnisErfassenController>(entry);
    if (!form)
        return false;
    ok &= shoot(QStringLiteral("erfassen_leer"));
    // Saving "abc" is the failed validation that the next shot shows.
    form->setResultText(QStringLiteral("abc"));
    form->save();
    ok &= shoot(QStringLiteral("erfassen_ungueltig"));
    form->setResultText(QStringLiteral("385,2"));
    form->chooseScoring(1);
    form->setAttachment(QUrl::fromLocalFile(inputs.photo));
    pause(200);
    // The form is scrolled to its end after the pause, once the attachment has been set.
    scrollToEnd(entry);
    ok &= shoot(QStringLiteral("erfassen_bild"));
    form->setAttachment(QUrl::fromLocalFile(inputs.sheetPdf));
    pause(200);
    scrollToEnd(entry);
    ok &= shoot(QStringLiteral("erfassen_pdf"));

    auto *datePicker = entry->findChild<QObject *>(QStringLiteral("datePicker"));
    auto *timePicker = entry->findChild<QObject *>(QStringLiteral("timePicker"));
    // A picker the entry screen does not have is skipped, and ok is left unchanged.
    if (datePicker) {
        QMetaObject::invokeMethod(entry->findChild<QQuickItem *>(QStringLiteral("dateButton")), "clicked");
        ok &= shoot(QStringLiteral("erfassen_datum"));
        // Each picker is dismissed with reject and given 300 ms to close before the next step.
        QMetaObject::invokeMethod(datePicker, "reject");
        pause(300);
    }
    if (timePicker) {
        QMetaObject::invokeMethod(entry->findChild<QQuickItem *>(QStringLiteral("timeButton")), "clicked");
        ok &= shoot(QStringLiteral("erfassen_uhrzeit"));
        QMetaObject::invokeMethod(timePicker, "reject");
        pause(300);
    }
    // Closes the entry page and waits before returning to the caller's later shots.
    QMetaObject::invokeMethod(entry, "close");
    pause(400);
    return ok;
}

} // namespace ImportShots
