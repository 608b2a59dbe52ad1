#pragma once

#include "circuit/CircuitControls.h"

namespace tubolix
{
// The memoryless transfer functions of the amplifier chain. Each reads the current control
// values, so a control change takes effect from the next sample. All arithmetic is single
// precision in the grouping the model defines, so results are reproducible to the last bit.
float applyInputWarmth (float x, const CircuitControls& controls) noexcept;
float applyGainBoost (float x, const CircuitControls& controls) noexcept;
float applyVariac (float x, const CircuitControls& controls) noexcept;
float applyBias (float x, const CircuitControls& controls) noexcept;

float preampStage (float x, const CircuitControls& controls) noexcept;
float coldClipperStage (float x, const CircuitControls& controls) noexcept;
float toneStackStage (float x, const CircuitControls& controls) noexcept;
float presenceStage (float x, const CircuitControls& controls) noexcept;
float tightBassStage (float x, const CircuitControls& controls) noexcept;
float powerRailStage (float x, const CircuitControls& controls) noexcept;
float masterStage (float x, const CircuitControls& controls) noexcept;
} // namespace tubolix
