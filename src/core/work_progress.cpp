/*
 * Maps each part's done/total count onto its stretch of the whole and keeps the result as
 * ten-thousandths in one atomic that only rises.
 */
#include "work_progress.h"

#include <algorithm>

WorkProgress::Report WorkProgress::part(double from, double to)
{
    return [self = shared_from_this(), from, to](qint64 done, qint64 total) {
        // A total of zero counts as finished. For example, part(0.2, 0.6) reporting 3 of 4 gives
        // (0.2 + 0.4 * 0.75) * 10000 + 0.5 = 5000.5, which is truncated to 5000.
        const double share = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 1.0;
        self->raise(int((from + (to - from) * share) * 10000.0 + 0.5));
    };
}

void WorkProgress::raise(int permyriad)
{
    permyriad = std::clamp(permyriad, 0, 10000);
    int current = m_permyriad.load(std::memory_order_relaxed);
    // A failed exchange reloads current with what another thread stored. The loop ends once the
    // stored value is at least permyriad, so a late, smaller report never lowers it.
    while (current < permyriad && !m_permyriad.compare_exchange_weak(current, permyriad, std::memory_order_relaxed)) {
    }
}

WorkProgress::Report WorkProgress::slice(Report whole, double from, double to)
{
    if (!whole)
        return {};
    return [whole = std::move(whole), from, to](qint64 done, qint64 total) {
        const double share = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 1.0;
        // Hands whole its own count, out of 10000, so that whole maps the slice on into its
        // stretch in turn.
        whole(qint64((from + (to - from) * share) * 10000.0 + 0.5), 10000);
    };
}
