/*
 * Inflates zlib data into a buffer that grows up to a hard output cap, and lets Budget share one
 * allowance of streams and bytes across many such inflations. The free function feeds input in
 * slices that zlib's unsigned counters can hold and grows the buffer to one byte past the cap, so
 * that too much output can be seen. It stops at the stream's end, at an error, or once output
 * passes the cap. Budget::inflate calls it with the smaller of the per-stream cap and the bytes
 * still left.
 */
#include "zlib_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace ZlibInflate {

std::optional<QByteArray> inflate(QByteArrayView data, qsizetype maxOutput, qsizetype *producedOut)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;

    QByteArray out;
    qsizetype produced = 0;
    const auto *next = reinterpret_cast<const Bytef *>(data.data());
    qsizetype remaining = data.size();
    int ret = Z_OK;
    bool ok = false;

    while (true) {
        if (zs.avail_in == 0 && remaining > 0) {
            // avail_in is a uInt, so input longer than UINT_MAX goes in slices; the next slice is
            // loaded only once zlib has used up the last one.
            const auto chunk = std::min<qsizetype>(remaining, UINT_MAX);
            zs.next_in = const_cast<Bytef *>(next);
            zs.avail_in = uInt(chunk);
            next += chunk;
            remaining -= chunk;
        }
        if (produced == out.size()) {
            // One byte beyond the cap tells "exactly at the cap" from "more than the cap".
            const qsizetype limit = maxOutput + 1;
            if (out.size() >= limit)
                break;
            // The buffer doubles from 4096 up to limit. With maxOutput 10000 the sizes are 4096,
            // 8192 and then 10001; the next full buffer stops the loop.
            out.resize(std::min(limit, std::max<qsizetype>(4096, out.size() * 2)));
        }
        const auto room = std::min<qsizetype>(out.size() - produced, UINT_MAX);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        zs.avail_out = uInt(room);
        ret = ::inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (ret == Z_STREAM_END) {
            ok = produced <= maxOutput;
            break;
        }
        if (ret == Z_BUF_ERROR) {
            // No progress possible: the input ended before the compressed stream did.
            if (zs.avail_in == 0 && remaining == 0)
                break;
            continue;
        }
        if (ret != Z_OK)
            break;
        if (produced > maxOutput)
            break;
    }
    inflateEnd(&zs);
    if (producedOut)
        *producedOut = produced;
    if (!ok)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

std::optional<QByteArray> Budget::inflate(QByteArrayView data)
{
    if (spent())
        return std::nullopt;
    --m_streamsLeft;
    qsizetype produced = 0;
    auto result = ZlibInflate::inflate(data, std::min(maxInflatedSize, m_bytesLeft), &produced);
    // At least one byte is charged, so streams that inflate to nothing still wear the byte budget
    // down. Refused output is charged as well, through produced.
    m_bytesLeft -= std::max<qsizetype>(produced, 1);
    return result;
}

} // namespace ZlibInflate
