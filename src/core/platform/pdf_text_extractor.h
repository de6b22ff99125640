#pragma once

#include "ringfolio_error.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

// A PDF whose text cannot be read: not a PDF, damaged, or locked by a password.
class PdfTextError : public RingfolioError
{
public:
    using RingfolioError::RingfolioError;
};

// Text of a whole PDF document through poppler, page by page in physical layout: the mode that
// keeps horizontal gaps between table cells as runs of spaces, which the result-sheet patterns
// rely on. Pages are joined by a line break.
class PdfTextExtractor
{
public:
    struct Limits
    {
        // Pages after these are not read: a result sheet has one or two, and a long document
        // must not cost the time of all its pages.
        int maxPages = 10;
        // Checked before every page; past it the extraction gives up with a PdfTextError.
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    };

    // Throws PdfTextError when the document cannot be loaded, is locked, or runs past the deadline.
    static QString extractText(const QByteArray &pdfBytes, const Limits &limits);
    static QString extractText(const QByteArray &pdfBytes) { return extractText(pdfBytes, Limits()); }

    // The message of a document whose reading ran past its time limit.
    static QString tooSlowMessage();

    // Keeps poppler's shared tables (font and character maps) built while it lives. poppler builds
    // them when a document is opened while none is open and drops them with the last one, so
    // sheets read one after another would each pay for building them again: about as long as
    // reading the sheet's page. Hold one for the time of a batch of sheets.
    class WarmTables
    {
    public:
        WarmTables();
        ~WarmTables();
        WarmTables(const WarmTables &) = delete;
        WarmTables &operator=(const WarmTables &) = delete;

    private:
        struct Document;
        std::unique_ptr<Document> m_document;
    };
};
