/*
 * Finds each PDF stream lazily, starting where the previous one ended, so at() locates and
 * inflates a stream only when it is first asked for. Later calls return the stored entry.
 */
#include "pdf_streams.h"

namespace {

bool findFrom(QByteArrayView bytes, QByteArrayView keyword, qsizetype from, qsizetype &found)
{
    // An occurrence may start only below (length - keyword length).
    const qsizetype lastStart = bytes.size() - keyword.size() - 1;
    if (from > lastStart)
        return false;
    // Cutting the view keeps matches inside the bound. With 20 bytes and the 7-byte "stream\n",
    // lastStart is 12 and the search sees 19 bytes, so a keyword ending on the last byte is not
    // found.
    const qsizetype at = bytes.sliced(0, lastStart + keyword.size()).indexOf(keyword, from);
    if (at < 0)
        return false;
    found = at;
    return true;
}

} // namespace

const PdfStreams::Stream *PdfStreams::at(std::size_t index)
{
    while (m_streams.size() <= index) {
        if (!findNext())
            return nullptr;
    }
    return &m_streams[index];
}

bool PdfStreams::findNext()
{
    static constexpr QByteArrayView keywordLf("stream\n");
    static constexpr QByteArrayView keywordCrLf("stream\r\n");
    static constexpr QByteArrayView endKeyword("endstream");

    const qsizetype length = m_pdf.size();
    if (m_ended || m_pos >= length || m_budget.spent()) {
        m_ended = true;
        return false;
    }
    qsizetype atLf = -1;
    qsizetype atCrLf = -1;
    const bool hasLf = findFrom(m_pdf, keywordLf, m_pos, atLf);
    const bool hasCrLf = findFrom(m_pdf, keywordCrLf, m_pos, atCrLf);
    if (!hasLf && !hasCrLf) {
        m_ended = true;
        return false;
    }
    Stream stream;
    qsizetype dataStart;
    // Both keywords are searched from the same position, and the earlier match opens the stream.
    if (hasLf && (!hasCrLf || atLf < atCrLf)) {
        dataStart = atLf + keywordLf.size();
    } else {
        dataStart = atCrLf + keywordCrLf.size();
        stream.crLf = true;
    }
    // The data runs up to "endstream", or to where the search gave up near the file end.
    qsizetype dataEnd = dataStart;
    if (dataStart <= length - endKeyword.size()) {
        const qsizetype at = m_pdf.indexOf(endKeyword, dataStart);
        // With 100 bytes and no "endstream", the data ends at byte 92.
        dataEnd = at >= 0 ? at : length - endKeyword.size() + 1;
    }
    stream.inflated = m_budget.inflate(m_pdf.sliced(dataStart, dataEnd - dataStart));
    // Skipping the whole "endstream" keeps its trailing "stream" from being taken as the next
    // stream's start.
    m_pos = dataEnd + endKeyword.size();
    m_streams.push_back(std::move(stream));
    return true;
}
