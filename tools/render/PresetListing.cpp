#include "PresetListing.h"

namespace tubolix::render
{
namespace
{
// Tabs and line ends in a file's name or problem would break the line apart.
juce::String field (const juce::String& text)
{
    return text.replaceCharacters ("\t\r\n", "   ");
}
} // namespace

juce::String describePresets (const PresetLibrary& library)
{
    juce::String text ("# number\tkind\tgroup\tname\tproblem\n");
    for (const auto& entry : library.entries())
        text << entry.index << '\t' << (entry.kind == PresetEntry::Kind::factory ? "factory" : "user") << '\t'
             << field (entry.group) << '\t' << field (entry.name) << '\t' << field (entry.problem) << '\n';
    return text;
}
} // namespace tubolix::render
