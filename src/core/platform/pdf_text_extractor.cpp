/*
 * Extracts text from PDF bytes with poppler and routes poppler's diagnostics to the debug log.
 * extractText loads the document, rejects oversized, unreadable or locked input, and reads pages
 * up to Limits::maxPages. It checks Limits::deadline before each page. WarmTables keeps a tiny
 * document open, so poppler's shared tables survive between extractText calls made while it lives.
 */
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

// The smallest document poppler opens without complaint: one empty page.
constexpr char emptyDocument[] = "%PDF-1.4\n"
                                 "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                 "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                                 "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>\nendobj\n"
                                 "xref\n0 4\n"
                                 "0000000000 65535 f \n"
                                 "0000000009 00000 n \n"
                                 "0000000058 00000 n \n"
                                 "0000000115 00000 n \n"
                                 "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n182\n%%EOF\n";

} // namespace

// Holds the open empty document; WarmTables keeps it alive through m_document.
struct PdfTextExtractor::WarmTables::Document
{
    // poppler reads the bytes in place; the literal outlives the document.
    std::unique_ptr<poppler::document> document{
        poppler::document::load_from_raw_data(emptyDocument, int(sizeof emptyDocument - 1))};
};

PdfTextExtractor::WarmTables::WarmTables()
{
    // The handler is set before the empty document loads, so any complaint about it goes to the
    // log too.
    poppler::set_debug_error_function(logPopplerMessage, nullptr);
    m_document = std::make_unique<Document>();
    if (!m_document->document) // only slower without it
        qCDebug(lcPdf) << "poppler did not open the empty document that keeps its tables built";
}

PdfTextExtractor::WarmTables::~WarmTables() = default;

QString PdfTextExtractor::tooSlowMessage()
{
    return QStringLiteral("Das Lesen der PDF-Datei dauert zu lange; sie ist wohl keine Meyton-Ergebnisliste.");
}

QString PdfTextExtractor::extractText(const QByteArray &pdfBytes, const Limits &limits)
{
    // Set on every call, because extraction may run without a WarmTables alive.
    poppler::set_debug_error_function(logPopplerMessage, nullptr);

    // load_from_raw_data takes an int length, so a larger buffer is refused before the cast could
    // truncate it.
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
    // Reads min(pages, maxPages) pages: with the default limit, a 25-page document yields the text
    // of pages 1 to 10.
    for (int i = 0; i < std::min(pages, limits.maxPages); ++i) {
        // The deadline is compared only between pages, so one slow page can still run past it.
        if (std::chrono::steady_clock::now() > limits.deadline)
            throw PdfTextError(tooSlowMessage(), QStringLiteral("deadline passed before page %1").arg(i + 1));
        // The separator is added before the page is created, so a page that cannot be created
        // still leaves an empty line.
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
