#pragma once

#include "ringfolio_error.h"

#include <QByteArray>
#include <QString>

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
    // Throws PdfTextError when the document cannot be loaded or is locked.
    static QString extractText(const QByteArray &pdfBytes);
};
