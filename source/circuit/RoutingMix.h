#pragma once

#include "circuit/NodeIndex.h"
#include "circuit/RoutingMatrix.h"

namespace tubolix
{
// Adds every cable's source tap, scaled, into the main output. The circuit pass mixes the
// sources Node1..Node10; the cabinet pass mixes the Cabinet source after the output trim.
void applyRoutingMix (const RoutingMatrix& routing, const NodeBuffers& taps, juce::AudioBuffer<float>& buffer,
                      int numSamples, bool cabinetPass) noexcept;
} // namespace tubolix
