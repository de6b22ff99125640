// libFuzzer target: the text half of the result-sheet parser. The first byte picks the target type
// the stream scan would have found and how many positions the drawing would have yielded; the rest
// is the extracted text (UTF-8). The parser may refuse the text with its own error (a number it
// cannot read, a document id beyond 64 bits); anything else is a finding, and so is a result that
// breaks what the parser promises.

#include "ringfolio_error.h"
#include "services/meyton_pdf_parser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const QString targetTypes[] = {QStringLiteral("lg"), QStringLiteral("lp"), QStringLiteral("unknown")};
    const QString &targetType = targetTypes[data[0] % 3];
    std::optional<QList<ShotCoordinate>> positions;
    if (data[0] & 0x80) {
        positions.emplace();
        for (int i = 0; i < (data[0] & 0x3f); ++i)
            positions->append({double(i), -double(i)});
    }
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    try {
        const MeytonParseResult result = MeytonPdfParser::parseText(text, positions, targetType);
        if (result.scoringFormat != QLatin1String("zehntel") && result.scoringFormat != QLatin1String("ring"))
            __builtin_trap();
        if (result.scheibenId < 0)
            __builtin_trap();
        qsizetype taken = 0;
        for (const MeytonSerie &serie : result.serien) {
            if (serie.shots.size() > 10)
                __builtin_trap();
            for (const MeytonShot &shot : serie.shots) {
                if (!(shot.ring01 <= 10.9) || shot.ring != std::trunc(shot.ring01))
                    __builtin_trap();
                const bool positioned = positions && taken < positions->size();
                if (shot.x.has_value() != positioned || shot.y.has_value() != positioned)
                    __builtin_trap();
                ++taken;
            }
        }
        // Whatever the sheet prints, the date must be one that can be stored and read back.
        if (!result.date.isStorable() || !DateTimeValue::parseIso(result.date.toIsoString()))
            __builtin_trap();
    } catch (const RingfolioError &) {
    }
    return 0;
}
