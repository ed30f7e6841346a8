#include "gain_change.h"

#include <cmath>

namespace korvane {

float gainChangeDb(const GainState& g, const BlockCoefficients& k) {
    if (k.bypassed || !(g.gain > 0.0) || !(g.gain <= 1.0)) return 0.0f;
    const double level = 20.0 * std::log10(g.gain);
    const double db = k.wetMode ? 2.0 * level : -level;
    if (std::fabs(db) < kGainChangeDeadBandDb) return 0.0f;
    if (db < kGainChangeMinDb) return kGainChangeMinDb;
    if (db > kGainChangeMaxDb) return kGainChangeMaxDb;
    return static_cast<float>(db);
}

}  // namespace korvane
