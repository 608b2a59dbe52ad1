#include "circuit/Halfband.h"

#include "circuit/BlockMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace tubolix
{
namespace
{
// y[i] = Σ taps[t] × x[i + t] over the whole block, one vectorised pass per tap.
void convolve (const std::vector<float>& taps, const float* x, float* y, int numSamples) noexcept
{
    blockmath::scale (x, y, numSamples, taps[0]);
    for (size_t t = 1; t < taps.size(); ++t)
        blockmath::addScaled (x + t, y, numSamples, taps[t]);
}

// Keeps the last history samples of the line in front for the next block.
void keepHistory (std::vector<float>& line, int history, int numSamples) noexcept
{
    std::copy (line.begin() + numSamples, line.begin() + numSamples + history, line.begin());
}
} // namespace

HalfbandDesign designHalfband (float transitionWidth, float stopbandDecibels)
{
    const auto fir =
        juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDecibels);
    const auto* h = fir->getRawCoefficients();
    const auto centre = (int) fir->getFilterOrder() / 2;

    HalfbandDesign design;
    design.centreTap = h[centre];
    const auto reach = centre % 2 == 1 ? centre : centre - 1;
    for (int offset = reach; offset >= -reach; offset -= 2)
        design.oddTaps.push_back (h[centre + offset]);
    return design;
}

// Output m = 2i + p of the doubled rate is 2 Σ h[k] u[m - delay - k] with u the zero-stuffed input:
// the phase with m - delay even only sees the centre tap (a delayed copy of the input), the other
// phase only the odd taps.
void HalfbandInterpolator::prepare (const HalfbandDesign& design, int delay, int maxInputSamples)
{
    const auto reach = design.reach();
    jassert (delay >= design.minimumDelay());

    taps.clear();
    for (const auto tap : design.oddTaps)
        taps.push_back (2.0f * tap);
    centreGain = 2.0f * design.centreTap;
    filteredPhase = 1 - delay % 2;
    firstTapOffset = (filteredPhase - delay - reach) / 2;
    centreLag = (delay - (1 - filteredPhase)) / 2;
    history = std::max (-firstTapOffset, centreLag);

    line.assign ((size_t) (history + maxInputSamples), 0.0f);
    filtered.assign ((size_t) maxInputSamples, 0.0f);
}

void HalfbandInterpolator::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
}

void HalfbandInterpolator::process (const float* in, float* out, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    std::copy (in, in + numSamples, line.begin() + history);
    const auto* x = line.data() + history;
    convolve (taps, x + firstTapOffset, filtered.data(), numSamples);

    const auto centrePhase = 1 - filteredPhase;
    for (int i = 0; i < numSamples; ++i)
    {
        out[2 * i + filteredPhase] = filtered[(size_t) i];
        out[2 * i + centrePhase] = centreGain * x[i - centreLag];
    }
    keepHistory (line, history, numSamples);
}

// Output i is Σ h[k] u[2i - delay - k]: the centre tap reads one of the input's two phases, the
// odd taps the other.
void HalfbandDecimator::prepare (const HalfbandDesign& design, int delay, int maxOutputSamples)
{
    const auto reach = design.reach();
    jassert (delay >= design.minimumDelay());

    taps = design.oddTaps;
    centreTap = design.centreTap;
    centreOnEven = delay % 2 == 0;
    centreLag = centreOnEven ? delay / 2 : (delay + 1) / 2;
    firstTapOffset = (centreOnEven ? -delay - reach - 1 : -delay - reach) / 2;
    history = std::max (-firstTapOffset, centreLag);

    evenLine.assign ((size_t) (history + maxOutputSamples), 0.0f);
    oddLine.assign ((size_t) (history + maxOutputSamples), 0.0f);
}

void HalfbandDecimator::reset() noexcept
{
    std::fill (evenLine.begin(), evenLine.end(), 0.0f);
    std::fill (oddLine.begin(), oddLine.end(), 0.0f);
}

void HalfbandDecimator::process (const float* in, float* out, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    auto* even = evenLine.data() + history;
    auto* odd = oddLine.data() + history;
    for (int i = 0; i < numSamples; ++i)
    {
        even[i] = in[2 * i];
        odd[i] = in[2 * i + 1];
    }

    const auto* centre = centreOnEven ? even : odd;
    const auto* filtered = centreOnEven ? odd : even;
    convolve (taps, filtered + firstTapOffset, out, numSamples);
    blockmath::addScaled (centre - centreLag, out, numSamples, centreTap);

    keepHistory (evenLine, history, numSamples);
    keepHistory (oddLine, history, numSamples);
}
} // namespace tubolix
