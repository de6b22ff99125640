/*
 * Turns the label of a scoring option into a target type and a scoring format by case-insensitive
 * substring checks on the lowercased text.
 */
#include "scoring_option.h"

ScoringOption parseScoringOption(const QString &option)
{
    const QString text = option.toLower();
    ScoringOption result;
    result.targetType = text.contains(QLatin1String("lg"))   ? QStringLiteral("lg")
                        : text.contains(QLatin1String("lp")) ? QStringLiteral("lp")
                                                             : QStringLiteral("unknown");
    // "LP 0.1" gives "lp" and "zehntel"; "LP 0,1" has no "0.1" and gives "ring".
    result.scoringFormat = text.contains(QLatin1String("0.1")) ? QStringLiteral("zehntel") : QStringLiteral("ring");
    return result;
}
