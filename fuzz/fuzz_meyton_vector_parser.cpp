// libFuzzer target: the shot-position vector parser. With an even first byte the rest is the
// whole PDF file; with an odd one the rest is the text of a drawing, wrapped in a Flate stream so
// that the line parsing (frames, matrices, circles) is reached without a valid zlib checksum having
// to be found by chance. The parser may refuse the input with its own "Meyton: " error; anything
// else (a crash, a sanitizer report, another exception, a hang) is a finding.

#include "ringfolio_error.h"
#include "services/meyton_vector_parser.h"

#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes;
    const auto *rest = reinterpret_cast<const char *>(data + 1);
    const auto restSize = qsizetype(size - 1);
    if (data[0] % 2 == 0) {
        bytes = QByteArray(rest, restSize);
    } else {
        uLongf packedSize = compressBound(uLong(restSize));
        QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(rest),
                      uLong(restSize), 1)
            != Z_OK)
            return 0;
        packed.truncate(qsizetype(packedSize));
        bytes = "1 0 obj\n<< /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream\nendobj\n";
    }
    try {
        const VectorParseResult result = MeytonVectorParser::parse(bytes);
        for (const ShotCoordinate &shot : result.shots) {
            // Read every value, so that a bad one shows up under the sanitizers.
            if (std::isnan(shot.x) && std::isnan(shot.y))
                (void)result.shots.size();
        }
    } catch (const RingfolioError &error) {
        if (!error.message().startsWith(QLatin1String("Meyton: ")))
            __builtin_trap();
    }
    return 0;
}
