#pragma once

#include "state/PresetLibrary.h"

#include <juce_core/juce_core.h>

namespace tubolix::render
{
// The preset list as the editor's browser shows it, numbered as MIDI program changes count it: a
// header line starting with '#', then one tab-separated line per entry: number, kind ("factory"
// or "user"), group (empty outside a subfolder), name, and the reason a file cannot be chosen
// (empty when it can).
juce::String describePresets (const PresetLibrary& library);
} // namespace tubolix::render
