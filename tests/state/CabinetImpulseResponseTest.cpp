/*
 * Tests the cabinet impulse response: the built-in WAV bytes and the sound they make, how a new
 * processor loads the response from a file written to the temporary folder, loading and clearing
 * user files, the status seen from another thread, and convolution across blocks. Helpers prepare
 * a processor at 48 kHz, build tone or silent buffers with all of its output channels, run one
 * processBlock, and measure a response's level at one frequency by a direct Fourier sum.
 * TemporaryFolderOverride points TMPDIR at a scratch folder for the life of one object, so the
 * built-in file lands there. Most tests run two processors on the same input with one difference,
 * so any change in output comes from the cabinet.
 */
#include "parameters/ParameterTable.h"
#include "state/FileSizeLimit.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Bytes are read from the last to the first, each shifted in below the ones before. For example,
// {0x44, 0xAC, 0x00, 0x00} gives 0xAC44 = 44100.
juce::uint32 readLittleEndian (const juce::uint8* bytes, int size)
{
    juce::uint32 value = 0;
    for (int i = size; --i >= 0;)
        value = (value << 8) | bytes[i];
    return value;
}

void prepare (TubolixAudioProcessor& processor, int blockSize = kBlock)
{
    // The rate and block size are set on the processor before prepareToPlay is called with the
    // same values.
    processor.setRateAndBufferSizeDetails (kRate, blockSize);
    processor.prepareToPlay (kRate, blockSize);
}

// A host-sized buffer with a steady guitar-like tone on both inputs, starting at the given sample.
juce::AudioBuffer<float> toneBlock (const TubolixAudioProcessor& processor, int numSamples, int start = 0,
                                    float level = 0.3f)
{
    // The buffer has every output channel, so the extra buses such as Node10 have room. Only
    // channels 0 and 1 get the tone, and the rest stay silent.
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), numSamples);
    buffer.clear();
    for (int i = 0; i < numSamples; ++i)
    {
        // Time counts from start, so blocks rendered one after another join without a phase jump.
        // The 1570 Hz partial has half the amplitude, so the peak is at most 1.5 × level.
        const auto t = (double) (start + i) / kRate;
        const auto sample = level
                            * (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * t)
                                       + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1570.0 * t));
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, sample);
    }
    return buffer;
}

juce::AudioBuffer<float> silentBlock (const TubolixAudioProcessor& processor, int numSamples = kBlock)
{
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), numSamples);
    buffer.clear();
    return buffer;
}

void run (TubolixAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

float peakOf (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
}

// Magnitude of the response at one frequency, in dB.
double levelAt (const juce::AudioBuffer<float>& response, double rate, double frequency)
{
    // Sums h[n]·e^(-j2πfn/rate) over the whole response, which gives its complex gain at one
    // frequency.
    std::complex<double> sum;
    for (int n = 0; n < response.getNumSamples(); ++n)
        sum += (double) response.getSample (0, n)
               * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * n / rate);
    // The 1e-12 keeps the logarithm finite when the sum is zero, which puts a floor near -240 dB.
    return 20.0 * std::log10 (std::abs (sum) + 1.0e-12);
}

// The temporary folder, pointed elsewhere for one test.
class TemporaryFolderOverride
{
public:
    // The previous TMPDIR is saved, or none if it was unset, so the destructor can put it back.
    explicit TemporaryFolderOverride (const juce::File& folder)
        : previous (std::getenv ("TMPDIR") != nullptr ? std::optional<std::string> (std::getenv ("TMPDIR"))
                                                      : std::nullopt)
    {
        ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    // Restores the saved value, or removes TMPDIR if it was unset before.
    ~TemporaryFolderOverride()
    {
        if (previous.has_value())
            ::setenv ("TMPDIR", previous->c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
    }

private:
    std::optional<std::string> previous;
};
} // namespace

TEST (CabinetImpulseResponse, TheBuiltInResponseHasTheExpectedChunkLayout)
{
    // The built-in response is 13507 bytes. The RIFF size field below counts everything after its
    // first 8 bytes, hence 13499.
    ASSERT_EQ (CabinetImpulseResponse::getBuiltInSize(), 13507u);
    const auto* bytes = static_cast<const juce::uint8*> (CabinetImpulseResponse::getBuiltInData());
    EXPECT_EQ (juce::String ((const char*) bytes, 4), "RIFF");
    EXPECT_EQ (readLittleEndian (bytes + 4, 4), 13507u - 8u);
    EXPECT_EQ (juce::String ((const char*) bytes + 8, 4), "WAVE");

    struct Chunk
    {
        juce::String tag;
        juce::uint32 size;
        size_t offset;
    };
    std::vector<Chunk> chunks;
    // Walks the chunks that follow the 12-byte RIFF and WAVE header, reading a 4-byte tag and a
    // 4-byte little-endian size for each.
    for (size_t offset = 12; offset + 8 <= 13507;)
    {
        const auto size = readLittleEndian (bytes + offset + 4, 4);
        chunks.push_back ({ juce::String ((const char*) bytes + offset, 4), size, offset + 8 });
        // An odd-sized chunk is followed by one pad byte. Payloads start at 20, 56, 80 and 4096,
        // and 4096 + 9411 = 13507 ends the file. The pad after the odd data chunk takes the offset
        // past the end, which ends the loop.
        offset += 8 + size + (size & 1);
    }
    ASSERT_EQ (chunks.size(), 4u);
    EXPECT_EQ (chunks[0].tag, "JUNK");
    EXPECT_EQ (chunks[0].size, 28u);
    EXPECT_EQ (chunks[1].tag, "fmt ");
    EXPECT_EQ (chunks[1].size, 16u);
    EXPECT_EQ (chunks[2].tag, "FLLR");
    EXPECT_EQ (chunks[2].size, 4008u);
    EXPECT_EQ (chunks[3].tag, "data");
    EXPECT_EQ (chunks[3].size, 9411u);
    EXPECT_EQ (chunks[3].offset + chunks[3].size, 13507u);

    const auto* format = bytes + chunks[1].offset;
    EXPECT_EQ (readLittleEndian (format, 2), 1u);          // PCM
    EXPECT_EQ (readLittleEndian (format + 2, 2), 1u);      // mono
    EXPECT_EQ (readLittleEndian (format + 4, 4), 44100u);  // frames per second
    // 44100 frames × 3 bytes per frame = 132300 bytes per second, and 9411 / 3 = 3137 frames, the
    // length checked in the next test.
    EXPECT_EQ (readLittleEndian (format + 8, 4), 132300u); // bytes per second
    EXPECT_EQ (readLittleEndian (format + 12, 2), 3u);     // block align
    EXPECT_EQ (readLittleEndian (format + 14, 2), 24u);    // bits per sample
}

TEST (CabinetImpulseResponse, TheBuiltInResponseSoundsLikeAClosedBackFourByTwelve)
{
    juce::WavAudioFormat wav;
    // The stream reads the built-in bytes without copying them. The true argument has the stream
    // deleted if opening fails, and the reader owns it otherwise.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (CabinetImpulseResponse::getBuiltInData(),
                                                          CabinetImpulseResponse::getBuiltInSize(), false),
                             true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 3137);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);

    juce::AudioBuffer<float> response (1, 3137);
    // The whole response is read into channel 0 from the left channel only.
    reader->read (&response, 0, 3137, 0, true, false);

    const auto level = [&] (double frequency) { return levelAt (response, 44100.0, frequency); };
    // Steps in 5 Hz increments. A strict comparison keeps the lower frequency on a tie.
    const auto strongestBetween = [&] (double low, double high)
    {
        auto best = low;
        for (auto f = low; f <= high; f += 5.0)
            best = level (f) > level (best) ? f : best;
        return best;
    };

    // The speaker's resonance: the strongest low frequency lies near 100 Hz, with the box's roll-off below.
    const auto resonance = strongestBetween (40.0, 400.0);
    EXPECT_GE (resonance, 80.0);
    EXPECT_LE (resonance, 130.0);
    EXPECT_LT (level (40.0), level (resonance) - 15.0);

    // The presence peak between 2 and 3 kHz stands above the midrange.
    const auto presence = strongestBetween (1500.0, 4000.0);
    EXPECT_GE (presence, 2000.0);
    EXPECT_LE (presence, 3000.0);
    EXPECT_GT (level (presence), level (1000.0) + 3.0);

    // A steep fall above about 5 kHz.
    EXPECT_LT (level (8000.0), level (presence) - 20.0);
    EXPECT_LT (level (12000.0), level (8000.0) - 20.0);

    // A short decay: almost all the energy arrives in the first 20 ms.
    double total = 0.0, late = 0.0;
    for (int n = 0; n < 3137; ++n)
    {
        const auto energy = (double) response.getSample (0, n) * response.getSample (0, n);
        total += energy;
        // 882 samples is 20 ms at 44.1 kHz, so late holds the energy after the first 20 ms.
        late += n >= 882 ? energy : 0.0;
    }
    // The late energy must be more than 35 dB below the total.
    EXPECT_LT (10.0 * std::log10 (late / total), -35.0);
}

TEST (CabinetImpulseResponse, ANewProcessorUsesTheBuiltInResponseWrittenToTheTemporaryFolder)
{
    const auto file = CabinetImpulseResponse::getBuiltInFile();
    // The file is deleted first, so the processor's constructor must write it again.
    file.deleteFile();

    TubolixAudioProcessor processor;
    EXPECT_TRUE (processor.getCabinet().isLoaded());
    EXPECT_EQ (processor.getCabinet().getStatus().fileName, "4 x 12 Cabinet");
    // The built-in response reports an empty file path even though it was read from a file.
    EXPECT_EQ (processor.getCabinet().getStatus().filePath, "");

    EXPECT_EQ (file.getFileName(), "Tubolix_default_ir.wav");
    EXPECT_EQ (file.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 13507);
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // The file written must match the built-in bytes exactly.
    EXPECT_EQ (written, juce::MemoryBlock (CabinetImpulseResponse::getBuiltInData(), 13507));
}

TEST (CabinetImpulseResponse, AnotherResponseLeftInTheTemporaryFolderNeverPlaysInItsPlace)
{
    constexpr int kBlocks = 4;
    // Renders four 256-sample tone blocks and concatenates channel 0 for comparison.
    const auto render = [] (TubolixAudioProcessor& processor)
    {
        prepare (processor);
        std::vector<float> output;
        for (int block = 0; block < kBlocks; ++block)
        {
            auto buffer = toneBlock (processor, kBlock, block * kBlock);
            run (processor, buffer);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
        }
        return output;
    };

    TubolixAudioProcessor reference;
    const auto expected = render (reference);

    // What an older or foreign copy might have left under the built-in response's file name.
    ASSERT_TRUE (writeWav (CabinetImpulseResponse::getBuiltInFile(), { 1.0f, 0.0f, 0.0f, 0.0f }));
    TubolixAudioProcessor another;
    EXPECT_EQ (another.getCabinet().getStatus().fileName, CabinetImpulseResponse::kBuiltInName);
    const auto played = render (another);

    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (played[i], expected[i], 1.0e-6f) << i;
}

TEST (CabinetImpulseResponse, AWriteThatStopsShortLeavesTheBuiltInFileWhole)
{
    ScratchFolder scratch;
    // Sets TMPDIR for this test, so the built-in file goes into the scratch folder.
    const TemporaryFolderOverride temporaryFolder (scratch.folder);
    const auto file = CabinetImpulseResponse::getBuiltInFile();
    // Checks that the override took effect before any processor writes the file.
    ASSERT_EQ (file.getParentDirectory(), scratch.folder);

    // The first processor writes the whole 13507-byte file.
    TubolixAudioProcessor first;
    ASSERT_EQ (file.getSize(), 13507);
    {
        // The second processor is built while fullDisk is in scope, and the test expects its write
        // of the built-in file to stop short.
        const FileSizeLimit fullDisk (4096);
        TubolixAudioProcessor second;
        EXPECT_TRUE (second.getCabinet().isLoaded()); // the older, whole file still serves
    }

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, juce::MemoryBlock (CabinetImpulseResponse::getBuiltInData(), 13507));
    // Nothing half-written is left beside it either.
    EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(),
               1);
}

TEST (CabinetImpulseResponse, TheCabinetShapesTheOutputAndClearingTakesItOut)
{
    TubolixAudioProcessor withCabinet;
    TubolixAudioProcessor cleared;
    // The response is cleared before preparing, so every block below plays with no cabinet.
    cleared.getCabinet().clearImpulseResponse();
    EXPECT_FALSE (cleared.getCabinet().isLoaded());
    EXPECT_EQ (cleared.getCabinet().getStatus().fileName, "");
    prepare (withCabinet);
    prepare (cleared);

    for (int block = 0; block < 8; ++block)
    {
        auto a = toneBlock (withCabinet, kBlock, block * kBlock);
        auto b = toneBlock (cleared, kBlock, block * kBlock);
        run (withCabinet, a);
        run (cleared, b);

        // Without a cabinet the main output is the amplifier's last stage, as the Node10 bus shows it.
        const auto node10 = cleared.getBusBuffer (b, false, 10);
        for (int i = 0; i < kBlock; ++i)
            ASSERT_FLOAT_EQ (b.getSample (0, i), node10.getSample (0, i));

        float difference = 0.0f;
        for (int i = 0; i < kBlock; ++i)
            difference = juce::jmax (difference, std::abs (a.getSample (0, i) - b.getSample (0, i)));
        // Every block, the first included, must differ from the uncabineted output by more than
        // 1e-3.
        EXPECT_GT (difference, 1.0e-3f) << block;
    }
    // A cleared cabinet leaves no IRLoader child in the processor's document.
    EXPECT_FALSE (documentOf (cleared)->getChildByName ("IRLoader"));
}

TEST (CabinetImpulseResponse, ALoadedResponseIsActiveFromTheFirstBlockAfterPreparing)
{
    ScratchFolder scratch;
    // A name with an apostrophe and double quotes checks that names and paths are kept as they
    // stand.
    const auto file = scratch.file ("Mic'd \"dry\" cab.wav");
    ASSERT_TRUE (writeWav (file, { 1.0f, 0.0f, 0.0f, 0.0f }));

    TubolixAudioProcessor loaded;
    loaded.getCabinet().loadImpulseResponseFile (file);
    EXPECT_TRUE (loaded.getCabinet().isLoaded());
    EXPECT_EQ (loaded.getCabinet().getStatus().fileName, "Mic'd \"dry\" cab.wav");
    EXPECT_EQ (loaded.getCabinet().getStatus().filePath, file.getFullPathName());

    TubolixAudioProcessor cleared;
    cleared.getCabinet().clearImpulseResponse();
    prepare (loaded);
    prepare (cleared);

    // A single impulse, normalised by the framework to an energy of 1/64, scales by 0.125.
    for (int block = 0; block < 4; ++block)
    {
        auto a = toneBlock (loaded, kBlock, block * kBlock);
        auto b = toneBlock (cleared, kBlock, block * kBlock);
        run (loaded, a);
        run (cleared, b);
        for (int i = 0; i < kBlock; ++i)
            ASSERT_NEAR (a.getSample (0, i), 0.125f * b.getSample (0, i), 1.0e-5f) << block << ' ' << i;
    }
}

TEST (CabinetImpulseResponse, FoldersAndMissingFilesChangeNothing)
{
    ScratchFolder scratch;
    TubolixAudioProcessor processor;
    // A folder, a missing file and a default File each leave the built-in response playing with
    // its status unchanged.
    for (const auto& file : { scratch.folder, scratch.file ("missing.wav"), juce::File() })
    {
        processor.getCabinet().loadImpulseResponseFile (file);
        EXPECT_TRUE (processor.getCabinet().isLoaded());
        EXPECT_EQ (processor.getCabinet().getStatus().fileName, "4 x 12 Cabinet");
        EXPECT_EQ (processor.getCabinet().getStatus().filePath, "");
    }
}

// A response that does not decode would play as no cabinet at all under the file's name.
TEST (CabinetImpulseResponse, AFileWithoutPlayableAudioIsTurnedAwayAndTheCabinetStaysAsItWas)
{
    ScratchFolder scratch;
    const auto noFrames = scratch.file ("no frames.wav");
    // A WAV file holding no samples.
    ASSERT_TRUE (writeWav (noFrames, {}));
    // A header that claims a million frames in front of three.
    const auto lying = scratch.file ("lying.wav");
    ASSERT_TRUE (writeWav (lying, { 1.0f, 0.5f, 0.25f }));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (lying.loadFileAsData (bytes));
    const std::string_view wav (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // Finds the first "data" tag. The 4 bytes after it are the chunk's size field, which is then
    // overwritten.
    const auto dataChunk = wav.find ("data");
    ASSERT_NE (dataChunk, std::string_view::npos);
    const juce::uint32 claimed = 3 * 1000000;
    bytes.copyFrom (&claimed, (int) dataChunk + 4, 4);
    ASSERT_TRUE (lying.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto text = scratch.file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("these are not samples"));
    const auto empty = scratch.file ("empty.wav");
    ASSERT_TRUE (empty.create());

    // Each file gets a fresh processor, so one rejection cannot affect the next.
    for (const auto& file : { text, empty, noFrames, lying })
    {
        TubolixAudioProcessor processor;
        // Loading must return false, and the built-in response must stay loaded with an empty
        // path.
        EXPECT_FALSE (processor.getCabinet().loadImpulseResponseFile (file)) << file.getFileName();
        EXPECT_TRUE (processor.getCabinet().isLoaded()) << file.getFileName();
        EXPECT_EQ (processor.getCabinet().getStatus().fileName, "4 x 12 Cabinet") << file.getFileName();
        EXPECT_EQ (processor.getCabinet().getStatus().filePath, "") << file.getFileName();
    }
}

// A host may restore a state on a thread of its own while the page asks what plays.
TEST (CabinetImpulseResponse, TheStatusIsWholeWhateverThreadsWriteAndReadIt)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("Other room.wav");
    ASSERT_TRUE (writeWav (file, { 1.0f, 0.5f, 0.25f }));

    TubolixAudioProcessor processor;
    std::atomic<bool> finished { false };
    // 150 changes cycle through load, clear and load-default, 50 of each, while this thread reads
    // the status.
    std::thread host (
        [&]
        {
            for (int change = 0; change < 150; ++change)
            {
                if (change % 3 == 0)
                    processor.getCabinet().loadImpulseResponseFile (file);
                else if (change % 3 == 1)
                    processor.getCabinet().clearImpulseResponse();
                else
                    processor.getCabinet().loadDefaultImpulseResponse();
            }
            finished = true;
        });

    std::array<int, 3> seen {};
    // Each status read must be internally consistent: its name, path and file copy must agree with
    // its source.
    while (! finished)
    {
        const auto status = processor.getCabinet().getStatus();
        switch (status.source)
        {
            case CabinetStatus::Source::none:
                ASSERT_EQ (status.fileName, "");
                ASSERT_EQ (status.filePath, "");
                break;
            case CabinetStatus::Source::builtIn:
                ASSERT_EQ (status.fileName, CabinetImpulseResponse::kBuiltInName);
                ASSERT_EQ (status.filePath, "");
                ASSERT_EQ (status.fileCopy, nullptr);
                break;
            case CabinetStatus::Source::file:
                ASSERT_EQ (status.fileName, "Other room.wav");
                ASSERT_EQ (status.filePath, file.getFullPathName());
                ASSERT_NE (status.fileCopy, nullptr);
                break;
        }
        ++seen[(size_t) status.source];
    }
    host.join();
    // The counts are recorded rather than asserted, because how the two threads interleave varies
    // from run to run.
    RecordProperty (
        "statuses seen: none, built-in, file",
        (juce::String (seen[0]) + ", " + juce::String (seen[1]) + ", " + juce::String (seen[2])).toStdString());
}

TEST (CabinetImpulseResponse, ClearingResetsTheConvolutionSoNoOldTailSoundsAfterANewLoad)
{
    const auto tailAfterReload = [] (bool clearFirst)
    {
        TubolixAudioProcessor processor;
        setPlain (processor, id::preampGain, 0.0f);
        prepare (processor);
        // Twenty loud blocks fill the convolution with a tail.
        for (int block = 0; block < 20; ++block)
        {
            auto loud = toneBlock (processor, kBlock, block * kBlock, 0.9f);
            run (processor, loud);
        }

        // With clearFirst, one silent block runs after clearing, so the reset happens on the audio
        // thread before the new load.
        if (clearFirst)
        {
            processor.getCabinet().clearImpulseResponse();
            auto passing = silentBlock (processor);
            run (processor, passing); // the reset happens here, on the audio thread
        }
        processor.getCabinet().loadImpulseResponseFile (CabinetImpulseResponse::getBuiltInFile());
        std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the loader thread takes its time

        // Silence in, so anything coming out is an old response's tail.
        float tail = 0.0f;
        for (int block = 0; block < 4; ++block)
        {
            auto silent = silentBlock (processor);
            run (processor, silent);
            tail = juce::jmax (tail, peakOf (silent));
        }
        return tail;
    };

    // Without clearing first a tail above 1e-4 remains, which shows the check below can see one.
    EXPECT_GT (tailAfterReload (false), 1.0e-4f); // the test would see a tail
    EXPECT_EQ (tailAfterReload (true), 0.0f);
}

TEST (CabinetImpulseResponse, BlocksLongerThanPreparedAreConvolvedPieceByPiece)
{
    TubolixAudioProcessor whole;
    TubolixAudioProcessor pieces;
    prepare (whole, 128);
    prepare (pieces, 128);

    auto longBlock = toneBlock (whole, 1000);
    run (whole, longBlock);

    auto reference = toneBlock (pieces, 1000);
    // Eight pieces of 125 samples, each within the prepared 128, alias the reference buffer's
    // memory, so each is processed in place.
    for (int start = 0; start < 1000; start += 125)
    {
        juce::AudioBuffer<float> piece (reference.getArrayOfWritePointers(), reference.getNumChannels(), start, 125);
        run (pieces, piece);
    }
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (longBlock.getSample (0, i), reference.getSample (0, i), 1.0e-5f) << i;

    // A zero-length block must be handled without failing; the test checks nothing else about it.
    auto empty = silentBlock (whole, 0);
    run (whole, empty);
}
} // namespace tubolix::test
