#pragma once

#include "InputSignal.h"
#include "MidiInput.h"
#include "RenderOptions.h"
#include "RenderStatistics.h"
#include "processor/TubolixAudioProcessor.h"

namespace tubolix::render
{
// Pushes the whole input through the processor block by block, as a host would, and writes the
// chosen bus to the output file. The output appears only once complete: it is written to a
// temporary file beside the target and moved into place. MIDI events reach each block at their
// samples, as a host delivers them. statistics measures the input as read and the output as
// written. onInputRendered runs once the input's last block has played, before the silence that
// flushes the oversampling's latency: the meters then show the input's own end. Answers an error
// message, or an empty string on success.
juce::String renderToFile (TubolixAudioProcessor& processor, InputSignal& input, const MidiInput& midiInput,
                           const RenderOptions& options, RenderStatistics& statistics,
                           const std::function<void()>& onInputRendered);
} // namespace tubolix::render
