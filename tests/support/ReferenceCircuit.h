/*
 * Computes the amplifier model one sample at a time from its settings, giving each of its ten node
 * outputs. The signal enters at a node chosen by inputDestination and is scaled by the input
 * warmth. It then passes through each later node's stage in turn, and nodes without a stage pass
 * it on unchanged.
 */
#pragma once

#include "circuit/CircuitSettings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tubolix::test
{
// The amplifier model written out sample by sample from its definition, with the C library's
// tanhf: the oracle the block-wise, vectorised chain is held to.
class ReferenceCircuit
{
public:
    using NodeOutputs = std::array<float, 10>;

    explicit ReferenceCircuit (const CircuitSettings& circuitSettings)
        : settings (circuitSettings)
    {
    }

    NodeOutputs process (float x) const
    {
        const auto destination = settings.inputDestination;
        // Destinations below 1 enter at node 0, above 10 at node 9, others one lower: destination
        // 3 enters at node 2, and earlier nodes output zero.
        const auto entry = destination <= 0 ? 0 : (destination >= 11 ? 9 : destination - 1);

        NodeOutputs outputs {};
        outputs[(size_t) entry] = x * factor (settings.inputWarmth, kWarmth);
        for (int node = entry + 1; node < 10; ++node)
            outputs[(size_t) node] = stage (node, outputs[(size_t) node - 1]);
        return outputs;
    }

private:
    static constexpr std::array<float, 4> kWarmth { 1.0f, 0.85f, 0.7f, 0.55f };
    static constexpr std::array<float, 3> kBoost { 1.0f, 1.5f, 2.5f };
    static constexpr std::array<float, 5> kVariac { 0.75f, 0.83f, 0.92f, 0.96f, 1.0f };

    template<size_t size>
    static float factor (int index, const std::array<float, size>& table)
    {
        // Indices out of range are clamped to the table's ends, so gainBoost 5 reads 2.5.
        return table[(size_t) std::clamp (index, 0, (int) size - 1)];
    }

    // Slope 1 near zero, levelling off at plus or minus 2/3.
    static float softClip (float x) { return tanhf (x * 1.5f) / 1.5f; }

    float stage (int node, float x) const
    {
        const auto v = factor (settings.variacVoltage, kVariac);
        switch (node)
        {
            case 1:
            {
                const auto g = settings.preampGain * factor (settings.gainBoost, kBoost);
                // The two linear pieces meet at g = 10 with 31; g = 12 gives 91.
                const auto drive = g <= 10.0f ? g * 3.0f + 1.0f : (g - 10.0f) * 30.0f + 31.0f;
                return tanhf ((drive * v) * x);
            }
            case 2:
                return softClip ((v * (settings.plexiMid ? 3.75f : 2.5f)) * x);
            case 4:
            {
                auto b = settings.bass / 10.0f;
                auto m = settings.middle / 10.0f;
                const auto t = settings.treble / 10.0f;
                if (settings.beef)
                {
                    b = b * 1.3f;
                    m = m * 1.2f;
                }
                // The brackets fix the order of the float operations. With bass, middle and treble
                // at 5 and beef off, the sum is 1.0 + 1.25 + 1.25 = 3.5. That gives 3.5 / 3 × 0.85
                // ≈ 0.99 times the input.
                const auto stackGain = ((m * 1.4f + 0.3f) + (b * 1.5f + 0.5f)) + (t * 1.5f + 0.5f);
                return ((stackGain * x) / 3.0f) * (1.0f - (1.0f - m) * 0.3f);
            }
            case 5:
                return ((settings.presence / 10.0f) * 0.5f + 1.0f) * x;
            case 6:
                return settings.tightBass ? x * 0.9f : x;
            case 7:
                return v * x;
            case 9:
            {
                const auto volume = settings.masterVolume;
                // Volume 10 gives unity; above it the multiplier rises by 2 per step (12 gives 5)
                // and the result is soft-clipped. Bias 0 gives 0.8, 100 gives 1.2.
                const auto multiplier = volume <= 10.0f ? volume / 10.0f : (volume - 10.0f) * 2.0f + 1.0f;
                const auto bias = (settings.biasAdjust / 100.0f) * 0.4f + 0.8f;
                const auto y = ((bias * v) * multiplier) * x;
                return volume > 10.0f ? softClip (y) : y;
            }
            default:
                return x;
        }
    }

    CircuitSettings settings;
};
} // namespace tubolix::test
