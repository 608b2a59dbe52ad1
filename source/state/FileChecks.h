#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace tubolix
{
// True for a regular file, following links. Folders, devices, pipes and sockets are refused: a
// pipe would block whoever reads it, and a device could feed it without end.
inline bool isRegularFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error);
}
} // namespace tubolix
