/*
 * Turns the processor's level meters, spectrum bands, supply readouts and autogain status into one
 * newline-joined script per tick. Each source keeps an optional copy of what it last sent. An
 * empty optional means nothing is known to be shown, so the next comparison always sends. Levels
 * are compared after clamping to the drawn range, against a resolution threshold. Readouts and
 * status are compared exactly.
 */
#include "editor/MeterFeed.h"

#include "editor/PageScripts.h"
#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"
#include "processor/Decibels.h"
#include "processor/TubolixAudioProcessor.h"

#include <cmath>

namespace tubolix
{
namespace
{
// The page draws levels from the floor to 0 dB; a move beyond either end changes nothing it shows.
float drawnLevel (float decibels)
{
    // Two levels that both lie below the floor clamp to the same value, so they count as unchanged
    // however far apart they are.
    return juce::jlimit (kDisplayFloorDb, 0.0f, decibels);
}

// Compares against what was last sent, not against the previous tick. A slow drift of 0.02 dB per
// tick on a meter therefore goes out on the third tick, once it totals more than 0.05. One element
// moving far enough resends the whole array.
template<size_t size>
bool movedBeyond (const std::optional<std::array<float, size>>& shown, const std::array<float, size>& now,
                  float resolution)
{
    if (! shown.has_value())
        return true;
    for (size_t index = 0; index < size; ++index)
        if (std::abs (drawnLevel (now[index]) - drawnLevel ((*shown)[index])) > resolution)
            return true;
    return false;
}
} // namespace

MeterFeed::MeterFeed (TubolixAudioProcessor& processorToRead)
    : processor (processorToRead)
    , spectrumViz (rawParameter (processorToRead.getParameters(), Parameters::spectrumViz))
{
}

juce::String MeterFeed::nextTick()
{
    juce::StringArray updates;
    // A braced list evaluates its elements left to right, so all four updates run every tick and
    // join in the order the page expects.
    for (const auto& update : { meterUpdate(), spectrumUpdate(), readoutUpdate(), autogainUpdate() })
        if (update.has_value())
            updates.add (*update);
    return updates.joinIntoString ("\n");
}

void MeterFeed::resendEverything()
{
    shownMeters.reset();
    shownBands.reset();
    shownReadouts.reset();
    shownAutogainStatus.reset();
}

std::optional<juce::String> MeterFeed::meterUpdate()
{
    const MeterLevels levels { processor.inputRMS(), processor.outputRMS(), processor.inputPeak(),
                               processor.outputPeak() };
    // All four levels are sent together even when only one of them moved.
    if (! movedBeyond (shownMeters, levels, kMeterResolutionDb))
        return std::nullopt;

    shownMeters = levels;
    return PageScripts::updateMeters (levels[0], levels[1], levels[2], levels[3]);
}

std::optional<juce::String> MeterFeed::spectrumUpdate()
{
    // Switched off, the bands stand still and the page dims the ones it shows.
    if (! isOn (spectrumViz))
        return std::nullopt;

    // Every band is read fresh on each tick that the visualisation is on.
    BandLevels bands {};
    for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
        bands[(size_t) band] = processor.spectrumBand (band);
    if (! movedBeyond (shownBands, bands, kSpectrumResolutionDb))
        return std::nullopt;

    shownBands = bands;
    return PageScripts::updateSpectrum (bands);
}

std::optional<juce::String> MeterFeed::readoutUpdate()
{
    const Readouts readouts { processor.acVoltage(), processor.plateVoltage(), processor.biasCurrent() };
    // The readouts are integers, so any change of one unit sends all three.
    if (shownReadouts == readouts)
        return std::nullopt;

    shownReadouts = readouts;
    return PageScripts::updateVoltageMeters (readouts[0], readouts[1], readouts[2]);
}

std::optional<juce::String> MeterFeed::autogainUpdate()
{
    // The status is an int compared exactly. The first tick after a reset always sends it, because
    // the optional is empty.
    const auto status = processor.autogainStatus();
    if (shownAutogainStatus == status)
        return std::nullopt;

    shownAutogainStatus = status;
    return PageScripts::updateAutogainStatus (status);
}
} // namespace tubolix
