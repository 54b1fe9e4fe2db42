/*
 * Computes a summary over rows that the caller supplies by index, from 0 to rowCount - 1, so it
 * needs no knowledge of where the values are kept.
 */
#include "vireo/ui/GridSummary.h"

#include "vireo/ui/RowArrangement.h"

namespace vireo::ui {

db::Value GridSummary::compute(SummaryKind kind, int rowCount, const std::function<db::Value(int index)> &valueAt)
{
    switch (kind) {
    case SummaryKind::None: return db::Value();
    // Counts rows, not values: rows with a null are included.
    case SummaryKind::Count: return db::Value(qint64(rowCount));
    case SummaryKind::Sum:
    // Nulls and values that aren't numbers are left out of both sum and divisor: 10, null and 20
    // average 15. With no number at all, the sum is 0 and the average null.
    case SummaryKind::Average: {
        double sum = 0;
        int n = 0;
        for (int i = 0; i < rowCount; ++i) {
            const db::Value v = valueAt(i);
            if (db::isNull(v))
                continue;
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                continue;
            sum += d;
            ++n;
        }
        if (n == 0)
            return kind == SummaryKind::Sum ? db::Value(0.0) : db::Value();
        return kind == SummaryKind::Sum ? db::Value(sum) : db::Value(sum / n);
    }
    case SummaryKind::Min:
    case SummaryKind::Max: {
        // Stays null until the first value that isn't null, and is returned so if there is none.
        // Of equal values the first is kept.
        db::Value best;
        for (int i = 0; i < rowCount; ++i) {
            const db::Value v = valueAt(i);
            if (db::isNull(v))
                continue;
            if (db::isNull(best)) {
                best = v;
                continue;
            }
            const int c = RowArrangement::compare(v, best);
            if ((kind == SummaryKind::Min && c < 0) || (kind == SummaryKind::Max && c > 0))
                best = v;
        }
        return best;
    }
    }
    return db::Value();
}

} // namespace vireo::ui
