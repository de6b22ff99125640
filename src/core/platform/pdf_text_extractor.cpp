#include "pdf_text_extractor.h"

#include "ringfolio_logging.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// poppler reports syntax problems of damaged files on stderr; they belong in the developer log.
void logPopplerMessage(const std::string &message, void *)
{
    qCDebug(lcPdf) << "poppler:" << QString::fromStdString(message);
}

} // namespace

QString PdfTextExtractor::tooSlowMessage()
{
    return QStringLiteral("Das Lesen der PDF-Datei dauert zu lange; sie ist wohl keine Meyton-Ergebnisliste.");
}

QString PdfTextExtractor::extractText(const QByteArray &pdfBytes, const Limits &limits)
{
    poppler::set_debug_error_function(logPopplerMessage, nullptr);

    if (pdfBytes.size() > INT_MAX)
        throw PdfTextError(QStringLiteral("Die PDF-Datei ist zu groß."),
                           QStringLiteral("%1 bytes").arg(pdfBytes.size()));
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdfBytes.constData(), int(pdfBytes.size())));
    if (!document)
        throw PdfTextError(QStringLiteral("Die Datei ist keine lesbare PDF-Datei (beschädigt oder passwortgeschützt)."),
                           QStringLiteral("poppler could not load the document"));
    if (document->is_locked())
        throw PdfTextError(QStringLiteral("Die PDF-Datei ist passwortgeschützt."),
                           QStringLiteral("poppler: document is locked"));

    QString text;
    const int pages = document->pages();
    if (pages > limits.maxPages)
        qCDebug(lcPdf) << "reading" << limits.maxPages << "of" << pages << "pages";
    for (int i = 0; i < std::min(pages, limits.maxPages); ++i) {
        if (std::chrono::steady_clock::now() > limits.deadline)
            throw PdfTextError(tooSlowMessage(), QStringLiteral("deadline passed before page %1").arg(i + 1));
        if (i > 0)
            text += QLatin1Char('\n');
        std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page)
            continue;
        const poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
        text += QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    return text;
}
