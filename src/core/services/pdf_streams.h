#pragma once

#include "services/zlib_inflate.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <deque>

// The data streams of one PDF file in file order, each found and inflated at most once, when a
// reader first asks for it: the target-type scan and the drawing reader walk the same streams, so
// a sheet's streams are inflated once per import. A stream starts after "stream" and a line end
// (LF or CR LF) and runs up to "endstream", or to near the file end when that is missing. All
// inflating shares one ZlibInflate::Budget: once it is spent, there are no further streams.
//
// Keeps a view of the bytes, which must outlive it. Used from one thread.
class PdfStreams
{
public:
    struct Stream
    {
        bool crLf = false;                  // the keyword ended in CR LF
        std::optional<QByteArray> inflated; // nothing when the data is not zlib data (or too large)
    };

    explicit PdfStreams(QByteArrayView pdf)
        : m_pdf(pdf)
    {
    }
    PdfStreams(const PdfStreams &) = delete;
    PdfStreams &operator=(const PdfStreams &) = delete;

    bool fileIsEmpty() const { return m_pdf.isEmpty(); }
    // The stream with this index; nullptr when the file has no more (or the budget is spent). What
    // it points to stays valid and unchanged while this object lives.
    const Stream *at(std::size_t index);

private:
    // Finds and inflates the next stream; false at the end.
    bool findNext();

    QByteArrayView m_pdf;
    ZlibInflate::Budget m_budget;
    qsizetype m_pos = 0;
    bool m_ended = false;
    std::deque<Stream> m_streams; // a deque: what at() gave stays where it is
};
