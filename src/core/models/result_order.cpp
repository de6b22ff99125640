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
    // Moved into place cycle by cycle, within the list: a second list of every result would double
    // the memory of the largest thing the application holds.
    list.detach();
    Scheibe *results = list.data();
    for (qsizetype start = 0; start < qsizetype(keyed.size()); ++start) {
        if (keyed[std::size_t(start)].second == start)
            continue; // in place already, or placed by an earlier cycle
        Scheibe held = std::move(results[start]);
        qsizetype to = start;
        for (;;) {
            const qsizetype from = keyed[std::size_t(to)].second;
            keyed[std::size_t(to)].second = to;
            if (from == start) {
                results[to] = std::move(held);
                break;
            }
            results[to] = std::move(results[from]);
            to = from;
        }
    }
}

} // namespace ResultOrder
