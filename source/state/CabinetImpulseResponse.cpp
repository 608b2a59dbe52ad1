#include "state/CabinetImpulseResponse.h"

#include "CabinetBinaryData.h"
#include "state/FileChecks.h"
#include "state/FileWriting.h"

namespace tubolix
{
namespace
{
constexpr auto kEmbeddedName = "2 x 12 CABINET.WAV";

const char* findEmbeddedResponse (int& size) noexcept
{
    for (int i = 0; i < CabinetBinaryData::namedResourceListSize; ++i)
    {
        const auto* resourceName = CabinetBinaryData::namedResourceList[i];
        if (juce::String (CabinetBinaryData::getNamedResourceOriginalFilename (resourceName)) == kEmbeddedName)
            return CabinetBinaryData::getNamedResource (resourceName, size);
    }
    size = 0;
    return nullptr;
}

// The file's bytes when it is small enough to keep, else nothing.
std::shared_ptr<const juce::MemoryBlock> readCopyOf (const juce::File& file)
{
    if (file.getSize() > (juce::int64) CabinetImpulseResponse::kMaximumCopySize)
        return {};
    auto bytes = std::make_shared<juce::MemoryBlock>();
    if (! file.loadFileAsData (*bytes) || bytes->getSize() > CabinetImpulseResponse::kMaximumCopySize)
        return {};
    return bytes;
}
} // namespace

juce::File CabinetImpulseResponse::getBuiltInFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (kBuiltInFileName);
}

const void* CabinetImpulseResponse::getBuiltInData() noexcept
{
    int size = 0;
    return findEmbeddedResponse (size);
}

size_t CabinetImpulseResponse::getBuiltInSize() noexcept
{
    int size = 0;
    findEmbeddedResponse (size);
    return (size_t) size;
}

bool CabinetImpulseResponse::loadDefaultImpulseResponse()
{
    const std::lock_guard<std::mutex> changing (changeLock);
    const auto file = getBuiltInFile();
    // The write may fail (a read-only temporary folder); an older copy then still serves.
    replaceFileContents (file, getBuiltInData(), getBuiltInSize());
    if (! file.existsAsFile())
        return false;

    startLoading (file);
    setStatus ({ CabinetStatus::Source::builtIn, kBuiltInName, {}, {} });
    return true;
}

bool CabinetImpulseResponse::loadImpulseResponseFile (const juce::File& file)
{
    // Only a regular file that decodes: a pipe or a device would stall or flood the loading
    // thread, and a response that does not decode would play as no cabinet under the file's name.
    if (! isPlayableResponseFile (file))
        return false;

    const std::lock_guard<std::mutex> changing (changeLock);
    auto copy = readCopyOf (file);
    if (copy != nullptr)
    {
        // What plays is exactly the copy a saved state will carry.
        auto decoded = decodeImpulseResponse (copy->getData(), copy->getSize());
        if (! decoded.has_value())
            return false;
        startLoading (*decoded);
    }
    else
    {
        startLoading (file);
    }
    setStatus ({ CabinetStatus::Source::file, file.getFileName(), file.getFullPathName(), std::move (copy) });
    return true;
}

bool CabinetImpulseResponse::loadImpulseResponseCopy (const juce::MemoryBlock& bytes, const juce::String& fileName,
                                                      const juce::String& filePath)
{
    auto decoded = decodeImpulseResponse (bytes.getData(), bytes.getSize());
    if (! decoded.has_value())
        return false;

    const std::lock_guard<std::mutex> changing (changeLock);
    startLoading (*decoded);
    setStatus ({ CabinetStatus::Source::file, fileName, filePath, std::make_shared<const juce::MemoryBlock> (bytes) });
    return true;
}

void CabinetImpulseResponse::startLoading (const juce::File& file)
{
    cabinetConvolution.loadImpulseResponse (file);
}

void CabinetImpulseResponse::startLoading (const DecodedResponse& response)
{
    cabinetConvolution.loadImpulseResponse (response.samples, response.sampleRate);
}

void CabinetImpulseResponse::clearImpulseResponse()
{
    const std::lock_guard<std::mutex> changing (changeLock);
    setStatus ({});
    resetPending.store (true, std::memory_order_release);
}

void CabinetImpulseResponse::setStatus (CabinetStatus newStatus)
{
    const auto loaded = newStatus.isLoaded();
    if (! loaded)
        irLoaded.store (false, std::memory_order_release);
    {
        const juce::SpinLock::ScopedLockType swapping (statusLock);
        std::swap (status, newStatus);
    }
    if (loaded)
        irLoaded.store (true, std::memory_order_release);
    // newStatus now holds the old status, released here, outside the lock.
}

CabinetStatus CabinetImpulseResponse::getStatus() const
{
    const juce::SpinLock::ScopedLockType reading (statusLock);
    return status;
}

void CabinetImpulseResponse::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    juce::ignoreUnused (numChannels); // the cabinet convolves the first two channels
    // Preparing also builds the convolution of the response loaded last, so it is active from the first block.
    cabinetConvolution.prepare (sampleRate, juce::jmax (1, maximumBlockSize));
}

void CabinetImpulseResponse::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (resetPending.load (std::memory_order_relaxed) && resetPending.exchange (false, std::memory_order_acquire))
        cabinetConvolution.reset();

    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    if (numChannels == 0 || ! isLoaded())
        return;

    cabinetConvolution.process (buffer.getArrayOfWritePointers(), numChannels,
                                juce::jmin (numSamples, buffer.getNumSamples()));
}
} // namespace tubolix
