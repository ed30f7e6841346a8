/*
 * Converts a level factor to a dB reading and, separately, formats a reading as text, clamping
 * again so that any float may be passed.
 */
#include "gain_change.h"

#include <cmath>
#include <cstdio>

namespace korvane {

float gainChangeDb(double factor) {
    // Negated so that a NaN factor also returns here.
    if (!(factor > 0.0)) return 0.0f;
    const double db = 20.0 * std::log10(factor);
    if (std::fabs(db) < kGainChangeDeadBandDb) return 0.0f;
    if (db < kGainChangeMinDb) return kGainChangeMinDb;
    if (db > kGainChangeMaxDb) return kGainChangeMaxDb;
    return static_cast<float>(db);
}

void formatGainChangeText(float db, char* text, std::size_t size) {
    if (!text || size == 0) return;
    // An infinite db shows 0.0, whereas an infinite factor in gainChangeDb reads 60.
    double shown = std::isfinite(db) ? std::fmax(kGainChangeMinDb, std::fmin(kGainChangeMaxDb, db)) : 0.0;
    if (std::fabs(shown) < 0.05) shown = 0.0;  // what would print as -0.0
    std::snprintf(text, size, "%.1f", shown);
}

}  // namespace korvane
