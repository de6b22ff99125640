#include "ergebnis_druck_controller.h"

#include "ergebnis_detail_controller.h"
#include "off_thread.h"
#include "result_sheet.h"
#include "ringfolio_error.h"

#include <QFileInfo>
#include <QStandardPaths>

#ifdef RINGFOLIO_PRINT_DIALOG
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>
#endif

namespace {

// A sheet is drawn in well under a second; a printer driver or a slow disk may take longer.
constexpr std::chrono::seconds printLimit{120};

} // namespace

ErgebnisDruckController::ErgebnisDruckController(QObject *parent)
    : QObject(parent)
{
}

ErgebnisDruckController::~ErgebnisDruckController() = default;

void ErgebnisDruckController::setDetail(ErgebnisDetailController *detail)
{
    if (m_detail == detail)
        return;
    if (m_detail)
        disconnect(m_detail, nullptr, this, nullptr);
    m_detail = detail;
    if (m_detail) {
        connect(m_detail, &ErgebnisDetailController::loadedChanged, this, &ErgebnisDruckController::readyChanged);
        connect(m_detail, &ErgebnisDetailController::currentChanged, this, &ErgebnisDruckController::readyChanged);
    }
    Q_EMIT detailChanged();
    Q_EMIT readyChanged();
}

bool ErgebnisDruckController::ready() const
{
    return m_detail && m_detail->data().loaded();
}

bool ErgebnisDruckController::canPrint()
{
#ifdef RINGFOLIO_PRINT_DIALOG
    return true;
#else
    return false;
#endif
}

QString ErgebnisDruckController::proposedName() const
{
    return m_detail ? ResultSheet::proposedFileName(m_detail->current()) : QString();
}

QUrl ErgebnisDruckController::proposedFolder() const
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

ResultSheet ErgebnisDruckController::sheet() const
{
    // The header as the detail shows it now, the series and shots as it has read them.
    ResultRecord record;
    record.scheibe = m_detail->current();
    const ErgebnisDetailData &data = m_detail->data();
    if (data.serien) {
        record.serien = *data.serien;
        for (const Serie &serie : *data.serien)
            record.treffer.append(serie.id ? data.trefferBySerie.value(*serie.id) : QList<Treffer>());
    }
    const AppProvider *state = m_detail->provider();
    return ResultSheet(std::move(record), state ? state->settings() : AppSettings());
}

void ErgebnisDruckController::saveTo(const QUrl &target)
{
    if (!ready() || m_busy || !target.isLocalFile())
        return;
    const QString path = target.toLocalFile();
    run([sheet = sheet(), path] { sheet.writePdf(path); },
        QStringLiteral("Gespeichert: ") + QFileInfo(path).fileName());
}

void ErgebnisDruckController::print()
{
#ifdef RINGFOLIO_PRINT_DIALOG
    if (!ready() || m_busy)
        return;
    // The printer goes with the drawing to its thread and lives until the drawing has ended, also
    // when the screen is closed meanwhile.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer->setFullPage(true);
    // The job's name; "Print to file" proposes it as the file name. (No output file is set: that
    // would choose printing to a file over the default printer.)
    printer->setDocName(QFileInfo(proposedName()).completeBaseName());
    auto *dialog = new QPrintDialog(printer.get());
    dialog->setWindowTitle(QStringLiteral("Drucken"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    setBusy(true);
    connect(dialog, &QDialog::finished, this, [this, printer, sheet = sheet()](int result) {
        setBusy(false);
        if (result != QDialog::Accepted)
            return;
        // The dialog may have turned the page; the sheet is A4 portrait from the page's corner.
        printer->setFullPage(true);
        printer->setPageOrientation(QPageLayout::Portrait);
        // "Print to file" in the dialog writes a PDF: the notice names the file as saving does.
        const QString done = printer->outputFileName().isEmpty()
                                 ? QStringLiteral("Gedruckt: ") + printer->printerName()
                                 : QStringLiteral("Gespeichert: ") + QFileInfo(printer->outputFileName()).fileName();
        run([printer, sheet] { sheet.paint(*printer); }, done);
    });
    connect(this, &QObject::destroyed, dialog, &QWidget::close);
    dialog->open();
#endif
}

QCoro::Task<void> ErgebnisDruckController::run(std::function<void()> work, QString success)
{
    QPointer<ErgebnisDruckController> self(this);
    setBusy(true);
    QString failure;
    try {
        // (The task is held in a variable: g++ 12 mishandles temporaries that live across a co_await.)
        QCoro::Task<bool> drawing = OffThread::run<bool>(
            [work] {
                work();
                return true;
            },
            printLimit, RingfolioError(QStringLiteral("Das Drucken dauert zu lange.")));
        co_await std::move(drawing);
    } catch (const std::exception &e) {
        failure = errorDisplayText(e);
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failure.isEmpty())
        Q_EMIT notice(success, QStringLiteral("success"));
    else
        Q_EMIT notice(QStringLiteral("Fehler: ") + failure, QStringLiteral("error"));
}

void ErgebnisDruckController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}
