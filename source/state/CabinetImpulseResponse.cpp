#include "state/CabinetImpulseResponse.h"

#include "CabinetBinaryData.h"
#include "state/FileChecks.h"

namespace tubolix
{
namespace
{
constexpr auto kEmbeddedName = "2 x 12 CABINET.WAV";

// Every response, built-in or loaded, is read with the same settings: stereo, trimmed, whole
// length, normalised.
void loadInto (juce::dsp::Convolution& convolution, const juce::File& file)
{
    convolution.loadImpulseResponse (file, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::yes, 0,
                                     juce::dsp::Convolution::Normalise::yes);
}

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
    const juce::SpinLock::ScopedLockType queueing (commandLock);
    loadInto (cabinetConvolution, file);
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
    // Preparing also finishes any response still being loaded, so it is active from the first block.
    cabinetConvolution.prepare (
        { sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), (juce::uint32) juce::jmax (1, numChannels) });
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
}

void CabinetImpulseResponse::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const juce::SpinLock::ScopedTryLockType convolving (commandLock);
    if (! convolving.isLocked())
        return;

    if (resetPending.load (std::memory_order_relaxed) && resetPending.exchange (false, std::memory_order_acquire))
        cabinetConvolution.reset();

    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    if (preparedBlockSize == 0 || numChannels == 0 || ! isLoaded())
        return;

    // A host may deliver a longer block than it prepared for: convolve it in prepared-size pieces.
    const juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), (size_t) numChannels,
                                              (size_t) juce::jmin (numSamples, buffer.getNumSamples()));
    for (size_t start = 0; start < whole.getNumSamples(); start += (size_t) preparedBlockSize)
    {
        auto piece = whole.getSubBlock (start, juce::jmin ((size_t) preparedBlockSize, whole.getNumSamples() - start));
        cabinetConvolution.process (juce::dsp::ProcessContextReplacing<float> (piece));
    }
}
} // namespace tubolix
