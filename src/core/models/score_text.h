#pragma once

#include "scheibe.h"

#include <QString>

// How a result's score is written everywhere: for tenth-ring scoring "401.3 (385)", otherwise
// "385 (401.3)". Decimals use a point and round half away from zero.
namespace ScoreText {

QString formatFixed(double value, int decimals);
QString primary(const Scheibe &scheibe);
QString secondary(const Scheibe &scheibe);
QString of(const Scheibe &scheibe);

} // namespace ScoreText
