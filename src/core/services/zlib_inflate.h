#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace ZlibInflate {

// A content stream of a result sheet inflates to some ten kilobytes; anything beyond this is not
// a sheet drawing and is refused rather than held in memory.
inline constexpr qsizetype maxInflatedSize = 8 * 1024 * 1024;

// Inflates zlib data (RFC 1950) up to the end of its compressed stream. Bytes after that end are
// ignored: PDF stream data runs up to "endstream" and so carries the line end behind the zlib data.
// Nothing on bad or truncated data, a wrong checksum, or output larger than maxOutput.
// `produced`, when given, receives the bytes inflated, also when the data is refused.
std::optional<QByteArray> inflate(QByteArrayView data, qsizetype maxOutput = maxInflatedSize,
                                  qsizetype *produced = nullptr);

// The inflate work of one scan over the streams of a file. A file can hold thousands of streams
// that each inflate to the cap; the scan ends when its budget of streams or bytes is spent.
class Budget
{
public:
    static constexpr qsizetype defaultBytes = 64 * 1024 * 1024;
    static constexpr int defaultStreams = 512;

    explicit Budget(qsizetype bytes = defaultBytes, int streams = defaultStreams)
        : m_bytesLeft(bytes)
        , m_streamsLeft(streams)
    {
    }

    bool spent() const { return m_streamsLeft <= 0 || m_bytesLeft <= 0; }
    // One stream, inflated within what is left (and the per-stream cap); counts against the budget.
    std::optional<QByteArray> inflate(QByteArrayView data);

private:
    qsizetype m_bytesLeft;
    int m_streamsLeft;
};

} // namespace ZlibInflate
