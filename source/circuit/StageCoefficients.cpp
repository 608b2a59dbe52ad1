#include "circuit/StageCoefficients.h"

#include "circuit/NodeIndex.h"

#include <algorithm>
#include <array>

namespace tubolix
{
namespace
{
// Where the guitar enters: 0 the normal input, 1..10 at that node, 11 straight to the cabinet.
constexpr int kNormalInput = 0;
constexpr int kCabinetInput = 11;

constexpr std::array<float, 4> kInputWarmthFactors { 1.0f, 0.85f, 0.7f, 0.55f };
constexpr std::array<float, 3> kGainBoostFactors { 1.0f, 1.5f, 2.5f };
constexpr std::array<float, 5> kVariacFactors { 0.75f, 0.83f, 0.92f, 0.96f, 1.0f };

// Hotter clipping with the plexi mid mod.
constexpr float kColdClipperDrive = 2.5f;
constexpr float kPlexiMidColdClipperDrive = 3.75f;
constexpr float kTightBassGain = 0.9f;

// An index below the table reads its first entry, one past its end the last.
template<size_t size>
float factorAt (int index, const std::array<float, size>& factors) noexcept
{
    return factors[(size_t) std::clamp (index, 0, (int) size - 1)];
}

int entryNodeFor (int destination) noexcept
{
    if (destination <= kNormalInput)
        return 0;
    if (destination >= kCabinetInput)
        return kNumCircuitNodes - 1;
    return destination - 1;
}

float preampDriveFor (const CircuitSettings& settings) noexcept
{
    const auto g = settings.preampGain * factorAt (settings.gainBoost, kGainBoostFactors);
    // Above 10 the drive rises ten times as steeply: the "11" of the gain knob and the boost mod.
    return g <= 10.0f ? g * 3.0f + 1.0f : (g - 10.0f) * 30.0f + 31.0f;
}

void setToneStack (StageCoefficients& coefficients, const CircuitSettings& settings) noexcept
{
    auto b = settings.bass / 10.0f;
    auto m = settings.middle / 10.0f;
    const auto t = settings.treble / 10.0f;
    if (settings.beef)
    {
        b = b * 1.3f;
        m = m * 1.2f;
    }
    coefficients.toneStackGain = ((m * 1.4f + 0.3f) + (b * 1.5f + 0.5f)) + (t * 1.5f + 0.5f);
    coefficients.toneStackScoop = 1.0f - (1.0f - m) * 0.3f;
}

float masterMultiplierFor (float volume) noexcept
{
    return volume <= 10.0f ? volume / 10.0f : (volume - 10.0f) * 2.0f + 1.0f;
}
} // namespace

StageCoefficients stageCoefficientsFor (const CircuitSettings& settings) noexcept
{
    const auto variac = factorAt (settings.variacVoltage, kVariacFactors);
    const auto bias = (settings.biasAdjust / 100.0f) * 0.4f + 0.8f;

    StageCoefficients coefficients;
    coefficients.entryNode = entryNodeFor (settings.inputDestination);
    coefficients.inputWarmth = factorAt (settings.inputWarmth, kInputWarmthFactors);
    coefficients.preampDrive = preampDriveFor (settings) * variac;
    coefficients.clipperDrive = variac * (settings.plexiMid ? kPlexiMidColdClipperDrive : kColdClipperDrive);
    setToneStack (coefficients, settings);
    coefficients.presenceGain = (settings.presence / 10.0f) * 0.5f + 1.0f;
    coefficients.tightBassGain = settings.tightBass ? kTightBassGain : 1.0f;
    coefficients.railGain = variac;
    coefficients.masterGain = (bias * variac) * masterMultiplierFor (settings.masterVolume);
    // Past 10 the power stage is driven into saturation.
    coefficients.masterSaturates = settings.masterVolume > 10.0f;
    return coefficients;
}
} // namespace tubolix
