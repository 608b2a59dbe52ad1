/*
 * Per-sample scalar versions of the amplifier's stages. Every function reads the controls it needs
 * straight from CircuitControls' atomics on each call, and writes its products in explicit
 * parentheses so that the single-precision rounding order is fixed. The multiplier choices map
 * through factor tables clamped to their range, and the preamp, clipper, power rail and master
 * stages all scale by the same variac factor.
 */
#include "circuit/CircuitStages.h"

#include "processor/ParameterValues.h"

#include <array>
#include <cmath>

namespace tubolix
{
namespace
{
template<size_t size>
float factorFor (const std::atomic<float>& choice, const std::array<float, size>& factors) noexcept
{
    // An out-of-range index is pinned to the nearest end: a variac index of 7 reads entry 4,
    // giving 1.0, and a negative index reads entry 0.
    return factors[(size_t) juce::jlimit (0, (int) size - 1, choiceIndex (choice))];
}

constexpr std::array<float, 4> kInputWarmthFactors { 1.0f, 0.85f, 0.7f, 0.55f };
constexpr std::array<float, 3> kGainBoostFactors { 1.0f, 1.5f, 2.5f };
constexpr std::array<float, 5> kVariacFactors { 0.75f, 0.83f, 0.92f, 0.96f, 1.0f };

// Hotter clipping with the plexi mid mod; the divide keeps the output within two thirds.
constexpr float kColdClipperDrive = 2.5f;
constexpr float kPlexiMidColdClipperDrive = 3.75f;
constexpr float kSoftClipDrive = 1.5f;

float softClip (float x) noexcept
{
    return std::tanh (x * kSoftClipDrive) / kSoftClipDrive;
}
} // namespace

float applyInputWarmth (float x, const CircuitControls& controls) noexcept
{
    return x * factorFor (controls.modInputWarmth, kInputWarmthFactors);
}

float applyGainBoost (float x, const CircuitControls& controls) noexcept
{
    return x * factorFor (controls.modGainBoost, kGainBoostFactors);
}

float applyVariac (float x, const CircuitControls& controls) noexcept
{
    return x * factorFor (controls.variacVoltage, kVariacFactors);
}

float applyBias (float x, const CircuitControls& controls) noexcept
{
    // A bias of 0 scales by 0.8 and a bias of 50 by exactly 1.0; the factor rises by 0.004 per
    // unit.
    return x * ((valueOf (controls.biasAdjust) / 100.0f) * 0.4f + 0.8f);
}

float preampStage (float x, const CircuitControls& controls) noexcept
{
    const auto g = applyGainBoost (valueOf (controls.preampGain), controls);
    // Above 10 the drive rises ten times as steeply: the "11" of the gain knob and the boost mod.
    const auto drive = g <= 10.0f ? g * 3.0f + 1.0f : (g - 10.0f) * 30.0f + 31.0f;
    return std::tanh ((drive * applyVariac (1.0f, controls)) * x);
}

float coldClipperStage (float x, const CircuitControls& controls) noexcept
{
    const auto k = isOn (controls.modPlexiMid) ? kPlexiMidColdClipperDrive : kColdClipperDrive;
    return softClip ((applyVariac (1.0f, controls) * k) * x);
}

float toneStackStage (float x, const CircuitControls& controls) noexcept
{
    auto b = valueOf (controls.bass) / 10.0f;
    auto m = valueOf (controls.middle) / 10.0f;
    const auto t = valueOf (controls.treble) / 10.0f;

    if (isOn (controls.modBeef))
    {
        b = b * 1.3f;
        m = m * 1.2f;
    }

    const auto stackGain = ((m * 1.4f + 0.3f) + (b * 1.5f + 0.5f)) + (t * 1.5f + 0.5f);
    // With middle at 10 the scoop factor is 1, and at 0 it is 0.7. Beef can lift m above 1, for
    // example to 1.2, which gives 1.06.
    return ((stackGain * x) / 3.0f) * (1.0f - (1.0f - m) * 0.3f);
}

float presenceStage (float x, const CircuitControls& controls) noexcept
{
    return ((valueOf (controls.presence) / 10.0f) * 0.5f + 1.0f) * x;
}

float tightBassStage (float x, const CircuitControls& controls) noexcept
{
    return isOn (controls.modTightBass) ? x * 0.9f : x;
}

float powerRailStage (float x, const CircuitControls& controls) noexcept
{
    return applyVariac (1.0f, controls) * x;
}

float masterStage (float x, const CircuitControls& controls) noexcept
{
    const auto volume = valueOf (controls.masterVolume);
    // The two pieces meet at 10, where both give 1; a volume of 11 gives 3.
    const auto multiplier = volume <= 10.0f ? volume / 10.0f : (volume - 10.0f) * 2.0f + 1.0f;
    const auto y = ((applyBias (1.0f, controls) * applyVariac (1.0f, controls)) * multiplier) * x;
    // Past 10 the power stage is driven into saturation.
    return volume > 10.0f ? softClip (y) : y;
}
} // namespace tubolix
