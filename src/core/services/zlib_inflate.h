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
std::optional<QByteArray> inflate(QByteArrayView data, qsizetype maxOutput = maxInflatedSize);

} // namespace ZlibInflate
