#include "editor/PageSync.h"

#include "editor/PageScripts.h"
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

PageSync::Cabinet PageSync::currentCabinet() const
{
    const auto status = processor.getCabinet().getStatus();
    return { status.isLoaded(), status.fileName };
}
} // namespace tubolix
