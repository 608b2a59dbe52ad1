/*
 * Stores the tuner's reference pitch within its range and puts both settings back to their
 * defaults.
 */
#include "state/TunerSettings.h"

#include <algorithm>
#include <cmath>

namespace tubolix
{
float TunerSettings::setReferenceHz (float hz) noexcept
{
    // NaN or infinity keeps the previous pitch; 500 stores 466.
    if (std::isfinite (hz))
        referenceHz.store (std::clamp (hz, kLowestReferenceHz, kHighestReferenceHz), std::memory_order_relaxed);
    return getReferenceHz();
}

void TunerSettings::reset() noexcept
{
    referenceHz.store (kDefaultReferenceHz, std::memory_order_relaxed);
    muteWhileTuning.store (false, std::memory_order_relaxed);
}
} // namespace tubolix
