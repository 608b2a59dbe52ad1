/*
 * Gives hosts their two entry points: a factory creating the plug-in, and the editor opened on
 * that processor.
 */
#include "plugin/TubolixPlugin.h"

#include "editor/TubolixAudioProcessorEditor.h"

namespace tubolix
{
juce::AudioProcessorEditor* TubolixPlugin::createEditor()
{
    return new TubolixAudioProcessorEditor (*this);
}
} // namespace tubolix

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tubolix::TubolixPlugin();
}
