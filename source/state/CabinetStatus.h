#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tubolix
{
// What the cabinet plays, as the page shows it and a saved state records it.
struct CabinetStatus
{
    enum class Source
    {
        none,    // cleared: the signal passes the cabinet stage untouched
        builtIn, // the embedded 4 x 12 response
        file     // a response the user chose, or its copy carried in a restored state
    };

    Source source = Source::none;
    juce::String fileName; // "4 x 12 Cabinet", the chosen file's name with extension, or empty
    juce::String filePath; // full path of the chosen file; empty otherwise
    // The chosen file's bytes as they were loaded, when small enough to travel in a saved state.
    std::shared_ptr<const juce::MemoryBlock> fileCopy;

    bool isLoaded() const noexcept { return source != Source::none; }
};
} // namespace tubolix
