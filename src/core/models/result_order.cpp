#include "result_order.h"

#include <algorithm>
#include <vector>

namespace ResultOrder {

bool isAbove(const LocalClock &clock, const Scheibe &a, const Scheibe &b)
{
    const auto keyA = clock.orderKey(a.date);
    const auto keyB = clock.orderKey(b.date);
    if (keyA != keyB)
        return keyA > keyB;
    return a.id.value_or(0) > b.id.value_or(0);
}

void sortNewestFirst(QList<Scheibe> &list, const LocalClock &clock)
{
    const auto utc = std::count_if(list.cbegin(), list.cend(), [](const Scheibe &s) { return s.date.isUtc(); });
    if (utc == 0 || utc == list.size())
        return; // one form: the text order is the time order

    // Keys once per result, then the results moved into place.
    std::vector<std::pair<LocalClock::OrderKey, qsizetype>> keyed;
    keyed.reserve(std::size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keyed.emplace_back(clock.orderKey(list.at(i).date), i);
    std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return list.at(a.second).id.value_or(0) > list.at(b.second).id.value_or(0);
    });
    QList<Scheibe> sorted;
    sorted.reserve(list.size());
    for (const auto &entry : keyed)
        sorted.append(std::move(list[entry.second]));
    list = std::move(sorted);
}

} // namespace ResultOrder
