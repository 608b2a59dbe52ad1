#include "RenderReport.h"

namespace tubolix::render
{
juce::String makeRenderReport (const TubolixAudioProcessor& processor, const RenderStatistics& statistics)
{
    juce::Array<juce::var> bands;
    for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
        bands.add (processor.spectrumBand (band));

    auto report = std::make_unique<juce::DynamicObject>();
    report->setProperty ("inputRMS", processor.inputRMS());
    report->setProperty ("outputRMS", processor.outputRMS());
    report->setProperty ("inputPeak", processor.inputPeak());
    report->setProperty ("outputPeak", processor.outputPeak());
    report->setProperty ("spectrumBands", bands);
    report->setProperty ("acVoltage", processor.acVoltage());
    report->setProperty ("plateVoltage", processor.plateVoltage());
    report->setProperty ("biasCurrent", processor.biasCurrent());
    report->setProperty ("autogainStatus", processor.autogainStatus());
    // The response that played: empty when none did, whatever a restored state asked for.
    report->setProperty ("cabinet", processor.getCabinet().getStatus().fileName);
    // The meters above show the last block, as the editor would; these describe the whole file.
    report->setProperty ("wholeRender", describeStatistics (statistics));
    return juce::JSON::toString (juce::var (report.release()), true);
}
} // namespace tubolix::render
