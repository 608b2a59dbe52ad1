#include "editor/PageSync.h"

#include "editor/PageScripts.h"
#include "editor/PresetJson.h"
#include "parameters/ParameterTable.h"
#include "parameters/ParameterValues.h"
#include "processor/TubolixAudioProcessor.h"

namespace tubolix
{
PageSync::PageSync (TubolixAudioProcessor& processorToWatch)
    : processor (processorToWatch)
    , inputDestination (rawParameter (processorToWatch.getParameters(), Parameters::inputDest))
    , shownPatch (currentPatch())
    , shownCabinet (currentCabinet())
    , shownPreset (playingPreset())
{
}

juce::StringArray PageSync::changes()
{
    juce::StringArray scripts;

    if (const auto patch = currentPatch(); patch != shownPatch)
    {
        scripts.add (PageScripts::updatePatchbay (patch.connections, patch.inputDestination));
        shownPatch = patch;
    }

    if (auto cabinet = currentCabinet(); cabinet != shownCabinet)
    {
        scripts.add (PageScripts::updateIRStatus (cabinet.loaded, cabinet.fileName));
        shownCabinet = std::move (cabinet);
    }

    if (auto preset = playingPreset(); preset != shownPreset)
    {
        scripts.add (PageScripts::updateCurrentPreset (PresetJson::current (processor.getPresets())));
        shownPreset = std::move (preset);
    }

    return scripts;
}

void PageSync::patchShown()
{
    shownPatch = currentPatch();
}

void PageSync::cabinetShown()
{
    shownCabinet = currentCabinet();
}

PageSync::Patch PageSync::currentPatch() const
{
    return { processor.getRouting().getConnections(), choiceIndex (inputDestination) };
}

PageSync::PlayingPreset PageSync::playingPreset() const
{
    const auto& playing = processor.getPresets().getCurrent();
    return { (int) playing.getKind(), playing.getName(), playing.getFile().getFullPathName(), playing.isModified() };
}

PageSync::Cabinet PageSync::currentCabinet() const
{
    const auto status = processor.getCabinet().getStatus();
    return { status.isLoaded(), status.fileName };
}
} // namespace tubolix
