#pragma once

#include "scheibe.h"

#include <QString>

// How a result's score is written everywhere: for tenth-ring scoring "401.3 (385)", otherwise
// "385 (401.3)". Decimals use a point and round half away from zero.
namespace ScoreText {

// Every figure shown with a fixed number of decimals (totals, means, Teiler, rings): a point, and
// half away from zero on the value's shortest decimal text. A value no sheet can hold (1e15 and
// more, infinity) is written in its shortest form instead.
QString formatFixed(double value, int decimals);
QString of(const Scheibe &scheibe);
// The same for any pair of totals (a series) under a result's scoring format.
QString of(const QString &scoringFormat, double totalRing, double totalRing01);

} // namespace ScoreText
