#pragma once

#include "processor/TubolixAudioProcessor.h"

namespace tubolix
{
// What hosts load: the processor with its web editor. The processor itself knows nothing of the
// editor, so the renderer and the tests of the audio side never reach the web view.
class TubolixPlugin final : public TubolixAudioProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
};
} // namespace tubolix
