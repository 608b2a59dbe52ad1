#include "editor/MeterFeed.h"

#include "editor/PageScripts.h"
#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"
#include "processor/TubolixAudioProcessor.h"

#include <array>

namespace tubolix
{
MeterFeed::MeterFeed (TubolixAudioProcessor& processorToRead)
    : processor (processorToRead)
    , spectrumViz (rawParameter (processorToRead.getParameters(), Parameters::spectrumViz))
{
}

juce::StringArray MeterFeed::nextTick()
{
    juce::StringArray scripts;
    scripts.add (PageScripts::updateMeters (processor.inputRMS(), processor.outputRMS(), processor.inputPeak(),
                                            processor.outputPeak()));

    if (isOn (spectrumViz))
    {
        std::array<float, SpectrumAnalyser::kNumBands> bands {};
        for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
            bands[(size_t) band] = processor.spectrumBand (band);
        scripts.add (PageScripts::updateSpectrum (bands));
    }

    if (++meterTickCounter >= kTicksPerReadout)
    {
        meterTickCounter = 0;
        scripts.add (PageScripts::updateVoltageMeters (processor.acVoltage(), processor.plateVoltage(),
                                                       processor.biasCurrent()));
        scripts.add (PageScripts::updateAutogainStatus (processor.autogainStatus()));
    }

    return scripts;
}
} // namespace tubolix
