/*
 * Turns the command line into one render: parse the options, answer --help, --version,
 * --list-parameters or --list-presets and exit, then check the settings, open the MIDI and audio
 * inputs, configure the processor, write any requested state files, render, and optionally print a
 * JSON report. Checks that need no file access run before any file is read, so a rejected command
 * line exits with the usage status and does no I/O. Configuration follows a fixed order: state and
 * presets, then --set, then cables, then the cabinet. Each failure goes through fail, so every
 * error reaches stderr with the program prefix and a distinct exit status.
 */
#include "InputSignal.h"
#include "MidiInput.h"
#include "ParameterListing.h"
#include "ParameterSettings.h"
#include "PresetListing.h"
#include "RenderOptions.h"
#include "RenderReport.h"
#include "RenderSession.h"
#include "StateOptions.h"
#include "TubolixVersion.h"

#include <iostream>

namespace
{
// Exit status 1 marks failures met while doing the work (files that cannot be read or written);
// status 2 marks a command line that was not accepted.
constexpr int kRuntimeError = 1;
constexpr int kUsageError = 2;

// Prints the message on stderr after the program's name and hands the status back, so each caller
// can end with a single return fail (...).
int fail (int status, const juce::String& message)
{
    std::cerr << "tubolix-render: " << message << std::endl;
    return status;
}

int run (const juce::StringArray& arguments)
{
    using namespace tubolix::render;

    // Every relative path in the options is resolved here against the directory the tool was
    // started in.
    const auto parsed = parseRenderOptions (arguments, juce::File::getCurrentWorkingDirectory());
    if (parsed.error.isNotEmpty())
        return fail (kUsageError, parsed.error + " (see --help)");

    const auto& options = parsed.options;
    // Help is answered before version and before any listing, so "--version --help" prints the
    // usage text.
    if (options.showHelp)
    {
        std::cout << usageText();
        return 0;
    }
    if (options.showVersion)
    {
        std::cout << "tubolix-render " << tubolix::kVersionString << std::endl;
        return 0;
    }

    // The processor exists before the listings because both read it; --list-parameters exits
    // before --preset-dir is applied, so only --list-presets and the later steps see that folder.
    tubolix::TubolixAudioProcessor processor;
    if (options.listParameters.has_value())
    {
        // The host's view of the parameters: every parameter object, in the order hosts list them.
        std::cout << describeParameters (processor.juce::AudioProcessor::getParameters(), *options.listParameters);
        return 0;
    }
    // The list --list-presets prints is the one whose entries --midi's program changes select.
    if (options.presetFolder.has_value())
        processor.getPresets().setUserFolder (*options.presetFolder);
    if (options.listPresets)
    {
        std::cout << describePresets (processor.getPresets().getLibrary());
        return 0;
    }
    // Checked before the MIDI and audio files are opened, so a bad --set or preset index costs no
    // file access.
    if (const auto problem = checkAssignments (options.assignments); problem.isNotEmpty())
        return fail (kUsageError, problem);
    if (const auto problem = checkFactoryPreset (processor, options); problem.isNotEmpty())
        return fail (kUsageError, problem);

    MidiInput midiInput;
    // The problem text lives only inside this if; read runs only when --midi was given, and an
    // unreadable MIDI file counts as a usage error.
    if (juce::String problem; options.midiFile.has_value() && ! midiInput.read (*options.midiFile, problem))
        return fail (kUsageError, problem);

    std::unique_ptr<InputSignal> input;
    if (options.input.has_value())
    {
        juce::String problem;
        input = openInputFile (*options.input, problem);
        if (input == nullptr)
            return fail (kRuntimeError, problem);
    }
    else
    {
        // Without --input the demo phrase is generated at the --rate value (48000 Hz unless
        // given).
        input = makeDemoInput (options.demoSampleRate);
    }

    // Settings are applied in order, so --set overrides whatever the state or preset set, and the
    // cables and cabinet come after both.
    if (const auto problem = applyStateAndPresets (processor, options); problem.isNotEmpty())
        return fail (kRuntimeError, problem);

    applyAssignments (processor.getParameters(), options.assignments);
    for (const auto& cable : options.cables)
        processor.getRouting().setConnection (cable.source, cable.destination, true);

    if (const auto problem = applyCabinet (processor, options); problem.isNotEmpty())
        return fail (kRuntimeError, problem);
    // Written after every setting is applied and before rendering, so the saved files hold the
    // configured settings.
    if (const auto problem = writeStateFiles (processor, options); problem.isNotEmpty())
        return fail (kRuntimeError, problem);

    // The report shows the displays as the input's last block left them, not the silence after it.
    // The tuner listens only for the report, as the editor's closed tuner costs nothing.
    processor.getTuner().setListening (options.report);
    // Statistics count samples at the input's own rate, which is also the rate the render runs at.
    RenderStatistics statistics (input->getSampleRate());
    DisplayReadings readings;
    // The callback overwrites readings through its reference capture each time renderToFile calls
    // it, so the report keeps the last values taken.
    if (const auto problem = renderToFile (processor, *input, midiInput, options, statistics,
                                           [&] { readings = DisplayReadings::of (processor); });
        problem.isNotEmpty())
        return fail (kRuntimeError, problem);

    // Printed only after a render that succeeded; a failed render has already returned with status
    // 1.
    if (options.report)
        std::cout << makeRenderReport (readings, statistics) << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Message-thread services (timers, async updates) exist for the processor's lifetime.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // argv[0], the program name, is skipped, and each argument is decoded as UTF-8.
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return run (arguments);
}
