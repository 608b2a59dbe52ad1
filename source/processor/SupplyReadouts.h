#pragma once

#include <atomic>

namespace tubolix
{
// The amplifier's front-panel readouts: mains voltage from the variac, plate voltage following
// it, and the power-tube bias current from the bias trimmer.
class SupplyReadouts
{
public:
    void update (float variacChoice, float biasPercent) noexcept;

    int getAcVoltage() const noexcept { return acVoltage.load (std::memory_order_relaxed); }
    int getPlateVoltage() const noexcept { return plateVoltage.load (std::memory_order_relaxed); }
    int getBiasCurrent() const noexcept { return biasCurrent.load (std::memory_order_relaxed); }

private:
    std::atomic<int> acVoltage { 120 };
    std::atomic<int> plateVoltage { 480 };
    std::atomic<int> biasCurrent { 32 };
};
} // namespace tubolix
