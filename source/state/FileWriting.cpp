#include "state/FileWriting.h"

namespace tubolix
{
bool replaceFileContents (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (stream.failedToOpen() || ! stream.write (data, numBytes))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    // A short write (a full disk, a file size limit) sets no error status: count the bytes.
    return temporary.getFile().getSize() == (juce::int64) numBytes && temporary.overwriteTargetFileWithTemporary();
}
} // namespace tubolix
