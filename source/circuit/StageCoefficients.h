#pragma once

#include "circuit/CircuitSettings.h"

namespace tubolix
{
// What each node stage does to its input for one block's settings. Every stage is memoryless,
// so these few numbers describe the whole chain:
//   Node2  tanh (preampDrive × x)
//   Node3  tanh ((clipperDrive × x) × 1.5) / 1.5
//   Node5  ((toneStackGain × x) / 3) × toneStackScoop
//   Node6  presenceGain × x,   Node7  tightBassGain × x,   Node8  railGain × x
//   Node10 masterGain × x, soft-clipped like Node3 when the master is past 10
// Node1, Node4 and Node9 are plain taps. The grouping is the model's, in single precision.
struct StageCoefficients
{
    int entryNode = 0; // the node whose output the warmed input replaces
    float inputWarmth = 1.0f;
    float preampDrive = 1.0f;
    float clipperDrive = 1.0f;
    float toneStackGain = 1.0f;
    float toneStackScoop = 1.0f;
    float presenceGain = 1.0f;
    float tightBassGain = 1.0f;
    float railGain = 1.0f;
    float masterGain = 1.0f;
    bool masterSaturates = false;
};

StageCoefficients stageCoefficientsFor (const CircuitSettings& settings) noexcept;
} // namespace tubolix
