/*
 * Turns the variac and bias-trimmer settings into the mains, plate and idle-current figures for
 * display, each stored atomically for another thread to read.
 */
#include "processor/SupplyReadouts.h"

#include <algorithm>
#include <array>

namespace tubolix
{
namespace
{
constexpr std::array<int, 5> kMainsVolts { 90, 100, 110, 115, 120 };
constexpr float kNominalMainsVolts = 120.0f;
constexpr float kNominalPlateVolts = 480.0f;
// The bias trimmer sweeps the idle current from 25 mA to 40 mA.
constexpr float kBiasCurrentSpanMilliamps = 15.0f;
constexpr float kBiasCurrentMinimumMilliamps = 25.0f;
} // namespace

void SupplyReadouts::update (float variacChoice, float biasPercent) noexcept
{
    const auto index = std::clamp ((int) variacChoice, 0, (int) kMainsVolts.size() - 1);
    const auto mains = kMainsVolts[(size_t) index];
    acVoltage.store (mains, std::memory_order_relaxed);
    // The plate voltage scales with the mains: 100 V gives 100 / 120 × 480 = 400 V.
    plateVoltage.store ((int) ((float) mains / kNominalMainsVolts * kNominalPlateVolts), std::memory_order_relaxed);
    // A trimmer at 50 % gives 7.5 + 25 = 32.5, truncated to 32 mA.
    biasCurrent.store ((int) (biasPercent / 100.0f * kBiasCurrentSpanMilliamps + kBiasCurrentMinimumMilliamps),
                       std::memory_order_relaxed);
}
} // namespace tubolix
