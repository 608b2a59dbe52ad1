#include "state/CabinetImpulseResponse.h"

#include "CabinetBinaryData.h"
#include "state/FileChecks.h"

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

void CabinetImpulseResponse::loadDefaultImpulseResponse()
{
    const auto file = getBuiltInFile();
    // The write may fail (a read-only temporary folder); an older copy then still serves.
    file.replaceWithData (getBuiltInData(), getBuiltInSize());
    if (! file.existsAsFile())
        return;

    startLoading (file);
    irFileName = kBuiltInName;
    irFilePath = {};
    irLoaded.store (true, std::memory_order_release);
}

void CabinetImpulseResponse::loadImpulseResponseFile (const juce::File& file)
{
    // Only a regular file: a pipe or a device would stall or flood the convolution's loading thread.
    if (! isRegularFile (file))
        return;

    startLoading (file);
    irFileName = file.getFileName();
    irFilePath = file.getFullPathName();
    irLoaded.store (true, std::memory_order_release);
}

void CabinetImpulseResponse::startLoading (const juce::File& file)
{
    cabinetConvolution.loadImpulseResponse (file);
}

void CabinetImpulseResponse::clearImpulseResponse()
{
    irLoaded.store (false, std::memory_order_release);
    resetPending.store (true, std::memory_order_release);
    irFileName = {};
    irFilePath = {};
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
