/*
 * Drives a processor through thousands of deterministic, corrupted inputs and checks that it stays
 * intact after each one. Mutator applies between one and four random byte-level edits to a string,
 * using a seeded generator and a token dictionary. Each test first captures a seed from the
 * fixture's own processor: its saved state or its preset text. It then feeds mutated copies back
 * through the matching load path. After every case, expectConsistent checks the processor's
 * invariants, and every 50th case also runs a block of audio. The loop stops at the first fatal
 * assertion, so the failing case number is the one reported.
 */
#include "state/PresetFiles.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <random>

// Thousands of deterministic random mutations of real saved states and preset files, fed through
// the same entry points a host and the preset loader use. Whatever arrives, the processor must stay
// consistent: finite parameters within range, a routing whose count matches its cells, a state that
// writes back as one document with exactly one "Routing", and finite audio. (The libFuzzer targets
// under tests/fuzz search the same entry points without a bound; see TUBOLIX_BUILD_FUZZERS.)
namespace tubolix::test
{
namespace
{
// Each test runs 4000 cases, and the preset test derives its acceptance floor from this: 4000 / 20
// = 200.
constexpr int kCasesPerEntryPoint = 4000;

const std::vector<std::string>& dictionary()
{
    // These tokens are spliced in whole by the insertion edit: markup fragments, numeric extremes,
    // entity references and raw byte fragments that single-byte edits would rarely assemble.
    static const std::vector<std::string> tokens { "<Routing>",
                                                   "</Routing>",
                                                   "<Routing/>",
                                                   "<Connection src=\"10\" dst=\"3\" enabled=\"1\"/>",
                                                   "<Connection ",
                                                   "src=\"",
                                                   "dst=\"",
                                                   "enabled=\"",
                                                   "<IRLoader filePath=\"\"/>",
                                                   "<IRLoader filePath=\"/nonexistent.wav\"/>",
                                                   "<PARAM id=\"bass\" value=\"",
                                                   "<PARAM id=\"input_dest\" value=\"",
                                                   "nan",
                                                   "inf",
                                                   "-inf",
                                                   "1e39",
                                                   "-",
                                                   "99999999999",
                                                   "-2147483648",
                                                   "\"",
                                                   "'",
                                                   "=",
                                                   "<",
                                                   ">",
                                                   "/>",
                                                   "</",
                                                   "<!DOCTYPE",
                                                   "<!--",
                                                   "-->",
                                                   "<![CDATA[",
                                                   "]]>",
                                                   "&amp;",
                                                   "&#0;",
                                                   "&#x110000;",
                                                   "&unknown;",
                                                   "<?",
                                                   "?>",
                                                   "\xc3",
                                                   "\xef\xbb\xbf",
                                                   "<Parameters>",
                                                   "</Parameters>" };
    return tokens;
}

// Determinism comes from the fixed seed. The same seed replays the same edits, so a reported case
// number can be reproduced.
class Mutator
{
public:
    explicit Mutator (unsigned seed)
        : random (seed)
    {
    }

    std::string mutate (std::string input)
    {
        const auto steps = 1 + below (4);
        for (int step = 0; step < steps; ++step)
            mutateOnce (input);
        return input;
    }

private:
    // Returns a value in 0..limit-1. The jmax keeps the distribution valid for limit 0 or 1, where
    // it always returns 0.
    int below (int limit) { return std::uniform_int_distribution<int> (0, juce::jmax (0, limit - 1)) (random); }

    void mutateOnce (std::string& input)
    {
        const auto size = (int) input.size();
        // The insertion and erase point ranges over 0..size, so edits can also land at the very
        // end of the string.
        const auto at = below (size + 1);
        switch (below (7))
        {
            case 0:
                // This guard is needed because an empty string has no byte to change.
                if (size > 0)
                    input[(size_t) below (size)] ^= (char) (1 << below (8));
                break;
            case 1:
                if (size > 0)
                    input[(size_t) below (size)] = "<>/\"=0123456789-\0\xff\xc3 "[below (17)];
                break;
            case 2:
                input.insert ((size_t) at, dictionary()[(size_t) below ((int) dictionary().size())]);
                break;
            case 3:
                // Removes up to 63 bytes. erase clamps the count to what remains, and at is never
                // past the end.
                input.erase ((size_t) at, (size_t) below (64));
                break;
            case 4:
                // The substring is taken before the insert, so this duplicates up to 255 existing
                // bytes. A start equal to size yields an empty copy.
                input.insert ((size_t) at, input.substr ((size_t) below (size + 1), (size_t) below (256)));
                break;
            case 5:
                // Truncates the string to a random length from 0 to its current size.
                input.resize ((size_t) below (size + 1));
                break;
            default:
                if (size > 0)
                    input[(size_t) below (size)] = (char) below (256);
                break;
        }
    }

    // A single generator serves every case, so each case depends on all the draws made before it.
    std::mt19937 random;
};

// Copies the block byte for byte, so embedded zero bytes survive.
std::string bytesOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// ASSERT_* inside a void helper returns only from the helper, which is why callers check
// HasFatalFailure afterwards.
void expectConsistent (TubolixAudioProcessor& processor, int caseNumber)
{
    for (auto* parameter : hostParametersOf (processor))
    {
        const auto value = parameter->getValue();
        ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << "case " << caseNumber;
    }

    auto& routing = processor.getRouting();
    ASSERT_EQ (routing.getConnectionCount(), (int) cablesOf (processor).size()) << "case " << caseNumber;
    ASSERT_TRUE (routing.isValid());

    const auto& tree = processor.getParameters().state;
    // Routing and IRLoader must appear only in the written document and never linger as children
    // of the parameter tree after a load.
    ASSERT_FALSE (tree.getChildWithName ("Routing").isValid()) << "case " << caseNumber;
    ASSERT_FALSE (tree.getChildWithName ("IRLoader").isValid()) << "case " << caseNumber;

    const auto document = documentOf (processor);
    ASSERT_NE (document, nullptr) << "case " << caseNumber;
    int routingElements = 0;
    // Only direct children of the document are counted, and exactly one Routing element must be
    // present.
    for (const auto* child : document->getChildIterator())
        routingElements += child->getTagName() == "Routing" ? 1 : 0;
    ASSERT_EQ (routingElements, 1) << "case " << caseNumber;
}

void expectFiniteAudio (TubolixAudioProcessor& processor)
{
    // Only channel 0 carries a 0.5-amplitude sine advancing 0.2 radians per sample; the other
    // channels stay silent.
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
    buffer.clear();
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.2f * (float) i));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}

// A prepared processor with a bit of everything: changed controls, cables into and out of the
// Cabinet, a loaded impulse-response file.
class StateMutation : public testing::Test
{
protected:
    // Gives the seeds real content to corrupt: a changed preset, three cables and a four-sample
    // impulse response written to disk before the cabinet loads it.
    void SetUp() override
    {
        ASSERT_TRUE (writeWav (irFile, { 1.0f, 0.4f, -0.2f, 0.1f }));
        processor.getPresets().applyFactoryPreset (5);
        processor.getRouting().setConnection (10, 3, true);
        processor.getRouting().setConnection (7, 10, true);
        processor.getRouting().setConnection (8, 2, true);
        processor.getCabinet().loadImpulseResponseFile (irFile);
        // The rate and block size are set before prepareToPlay so that later processBlock calls
        // run on a prepared processor.
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);
    }

    ScratchFolder scratch;
    // Members initialise in declaration order, so scratch exists before its file() is called here.
    const juce::File irFile = scratch.file ("cab.wav");
    TubolixAudioProcessor processor;
};
} // namespace

TEST_F (StateMutation, MutatedSavedStatesNeverBreakTheProcessor)
{
    const auto seed = bytesOf (stateOf (processor));
    // The first 8 bytes of the saved state form a header; seedText is the document that follows
    // it.
    const auto seedText = seed.substr (8);

    Mutator mutator (20240611);
    for (int caseNumber = 0; caseNumber < kCasesPerEntryPoint; ++caseNumber)
    {
        std::string block;
        // Every fourth case corrupts the header too, so the header checks in setStateInformation
        // get exercised.
        if (caseNumber % 4 == 0)
        {
            block = mutator.mutate (seed); // header included
        }
        else
        {
            // A well-wrapped block around mutated text reaches the document reader every time.
            const auto text = mutator.mutate (seedText);
            // The rebuilt block keeps the original first 4 bytes and writes the text length as 4
            // little-endian bytes. For example, 300 bytes becomes 0x2C, 0x01, 0x00, 0x00.
            block = seed.substr (0, 4) + std::string (4, '\0') + text;
            const auto length = (juce::uint32) text.size();
            for (int i = 0; i < 4; ++i)
                block[(size_t) (4 + i)] = (char) ((length >> (8 * i)) & 0xff);
        }

        processor.setStateInformation (block.data(), (int) block.size());
        expectConsistent (processor, caseNumber);
        // Audio runs in 80 of the 4000 cases, which keeps the runtime down while still catching
        // non-finite output.
        if (caseNumber % 50 == 0)
            expectFiniteAudio (processor);
        // This stops at the first broken case so that later cases do not pile up errors on an
        // already inconsistent processor.
        if (HasFatalFailure())
            return;
    }
}

TEST_F (StateMutation, MutatedPresetFilesNeverBreakTheProcessor)
{
    const auto seed = processor.getPresets().createPresetText().toStdString();

    Mutator mutator (19700101);
    int accepted = 0;
    for (int caseNumber = 0; caseNumber < kCasesPerEntryPoint; ++caseNumber)
    {
        const auto text = mutator.mutate (seed);
        // A null parse skips loading, but the consistency checks below still run for that case.
        if (auto document = parsePresetDocument (text.data(), text.size()))
            accepted += processor.getPresets().loadPresetDocument (*document) ? 1 : 0;

        expectConsistent (processor, caseNumber);
        // No mutated preset, accepted or rejected, may change the cabinet's loaded
        // impulse-response path.
        EXPECT_EQ (processor.getCabinet().getStatus().filePath, irFile.getFullPathName());
        if (caseNumber % 50 == 0)
            expectFiniteAudio (processor);
        if (HasFatalFailure())
            return;
    }
    // At least 200 loads must succeed, which shows the mutated text is actually reaching
    // loadPresetDocument.
    EXPECT_GT (accepted, kCasesPerEntryPoint / 20); // the mutations reach the reader, not just the parser
}
} // namespace tubolix::test
