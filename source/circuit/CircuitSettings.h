#pragma once

namespace tubolix
{
// The amplifier's controls as plain values, read once at the start of a block: every sample of
// the block sees the same settings. Choices are indices, switches are true when on.
struct CircuitSettings
{
    int inputDestination = 0; // 0 the normal input, 1..10 at that node, 11 straight to the cabinet
    int inputWarmth = 0;
    float preampGain = 0.0f;
    int gainBoost = 0;
    int variacVoltage = 0;
    bool plexiMid = false;
    float bass = 0.0f;
    float middle = 0.0f;
    float treble = 0.0f;
    bool beef = false;
    float presence = 0.0f;
    bool tightBass = false;
    float masterVolume = 0.0f;
    float biasAdjust = 0.0f;

    // Exact on purpose: a setting that moved at all, however little, makes the chain anew.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    bool operator== (const CircuitSettings&) const = default;
#pragma GCC diagnostic pop
};
} // namespace tubolix
