/*
 * For each requested sheet this fetches the stored result synchronously, writes its result sheet
 * as a PDF, and has pdftoppm render the PDF into PNG pages beside it. A failure is reported on
 * stderr, the sheet is counted as failed, and the loop goes on with the next sheet.
 */
#include "print_shots.h"

#include "providers/app_provider.h"
#include "result_sheet.h"
#include "sync_wait.h"

#include <QDir>
#include <QProcess>
#include <cstdio>

namespace PrintShots {

bool shoot(AppProvider &provider, const QList<Sheet> &sheets, const QString &outDir)
{
    bool ok = true;
    for (const Sheet &sheet : sheets) {
        std::optional<ResultRecord> record = SyncWait::run(provider.getResult(sheet.id));
        // A missing result makes the whole run return false but does not stop the later sheets.
        if (!record) {
            std::fprintf(stderr, "no stored result %lld to print\n", static_cast<long long>(sheet.id));
            ok = false;
            continue;
        }
        const QString base = QDir(outDir).filePath(QStringLiteral("druck_") + sheet.name);
        ResultSheet(std::move(*record), provider.settings()).writePdf(base + QStringLiteral(".pdf"));
        // 100 dpi: an A4 page of 827 x 1169 pixels, about the size a screen shows a page at.
        const int code = QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                                      QStringLiteral("100"), base + QStringLiteral(".pdf"), base});
        // The exit code alone is not trusted; the first page's picture must also exist under the
        // name pdftoppm derives from the base.
        if (code != 0 || !QFile::exists(base + QStringLiteral("-1.png"))) {
            std::fprintf(stderr, "pdftoppm did not render %s\n", qPrintable(base));
            ok = false;
        }
    }
    return ok;
}

} // namespace PrintShots
