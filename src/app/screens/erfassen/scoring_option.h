#pragma once

#include <QString>

// What a scoring option of the manual entry ("LG", "LG 0.1", "LP", ...) says about the result.
struct ScoringOption
{
    QString targetType;    // "lg", "lp" or "unknown"
    QString scoringFormat; // "zehntel" or "ring"

    friend bool operator==(const ScoringOption &, const ScoringOption &) = default;
};

// Case does not matter; "lg" wins over "lp"; only "0.1" with a point means tenth-ring scoring.
ScoringOption parseScoringOption(const QString &option);
