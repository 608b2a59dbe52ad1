#pragma once

#include "state/Presets.h"

#include <juce_core/juce_core.h>

namespace tubolix::PresetJson
{
// The preset browser's answers, as JSON text in ASCII (JUCE's Linux browser process garbles any
// other character; names keep theirs through \u escapes).

// [{"index":0,"name":"Factory Init","group":"","kind":"factory","selectable":true,"reason":""},...]
juce::String list (const PresetLibrary& library);

// {"name":"Lead","kind":"user","index":9,"modified":false}: kind is "factory", "user" or "none"
// (name "—", index -1); index is the entry's number in the last listed list, -1 when the list
// does not hold it.
juce::String current (const Presets& presets);

// {"ok":true} with a factory preset's layout wishes ("expandCircuitPanel", "expandPatchbayPanel",
// "inputDest") after loading one, or {"ok":false,"reason":"...","exists":false}, where exists
// says that only the name being taken stood in the way.
juce::String outcome (const PresetOutcome& outcome, bool withHints = false);
} // namespace tubolix::PresetJson
