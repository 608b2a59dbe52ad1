/*
 * Takes a snapshot of every display the editor shows and writes it, with statistics over the whole
 * render, as one JSON object for --report. DisplayReadings::of copies meters, spectrum bands, tube
 * readouts, autogain status, cabinet name and tuner result from the processor at the moment it is
 * called. makeRenderReport only formats that snapshot, so the timing of the snapshot decides what
 * the meters show. Main takes the snapshot inside the render callback.
 */
#include "RenderReport.h"

namespace tubolix::render
{
DisplayReadings DisplayReadings::of (TubolixAudioProcessor& processor)
{
    DisplayReadings readings;
    readings.inputRMS = processor.inputRMS();
    readings.outputRMS = processor.outputRMS();
    readings.inputPeak = processor.inputPeak();
    readings.outputPeak = processor.outputPeak();
    // Copies each of the kNumBands spectrum bands in band order.
    for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
        readings.spectrumBands[(size_t) band] = processor.spectrumBand (band);
    readings.acVoltage = processor.acVoltage();
    readings.plateVoltage = processor.plateVoltage();
    readings.biasCurrent = processor.biasCurrent();
    readings.autogainStatus = processor.autogainStatus();
    // The response that played: empty when none did, whatever a restored state asked for.
    readings.cabinet = processor.getCabinet().getStatus().fileName;
    // The tuner is read against the reference frequency in the tuner settings and stored as a var,
    // so it nests unchanged in the JSON.
    readings.tuner = processor.getTuner().read (processor.getTunerSettings().getReferenceHz()).toVar();
    return readings;
}

juce::String makeRenderReport (const DisplayReadings& readings, const RenderStatistics& statistics)
{
    // The band levels are turned into a var array so the report holds them as one JSON list.
    juce::Array<juce::var> bands;
    for (const auto level : readings.spectrumBands)
        bands.add (level);

    auto report = std::make_unique<juce::DynamicObject>();
    report->setProperty ("inputRMS", readings.inputRMS);
    report->setProperty ("outputRMS", readings.outputRMS);
    report->setProperty ("inputPeak", readings.inputPeak);
    report->setProperty ("outputPeak", readings.outputPeak);
    report->setProperty ("spectrumBands", bands);
    report->setProperty ("acVoltage", readings.acVoltage);
    report->setProperty ("plateVoltage", readings.plateVoltage);
    report->setProperty ("biasCurrent", readings.biasCurrent);
    report->setProperty ("autogainStatus", readings.autogainStatus);
    report->setProperty ("cabinet", readings.cabinet);
    report->setProperty ("tuner", readings.tuner);
    // The meters above show the input's last block, as the editor would; these describe the whole file.
    report->setProperty ("wholeRender", describeStatistics (statistics));
    // The whole report is written on one line, and the var takes over the object's lifetime.
    return juce::JSON::toString (juce::var (report.release()), true);
}
} // namespace tubolix::render
