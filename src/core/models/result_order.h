#pragma once

#include "local_clock.h"
#include "scheibe.h"

#include <QList>

// The order of the results list: newest first by the instant of the date, then the larger id
// first. The database sorts by the stored text, which is the same order as long as every date has
// one form (all local or all UTC); where local and UTC texts are mixed the text order is not the
// time order (23:15Z on New Year's Eve is 00:15 in Berlin, yet sorts before "2025-01-01T00:00"),
// so such a list is sorted again by the instant.
namespace ResultOrder {

// Whether a stands above b in the list.
bool isAbove(const LocalClock &clock, const Scheibe &a, const Scheibe &b);
// Brings a list read in text order (date descending, then id descending) into the list order;
// leaves it untouched when every date has the same form.
void sortNewestFirst(QList<Scheibe> &list, const LocalClock &clock = LocalClock());

} // namespace ResultOrder
