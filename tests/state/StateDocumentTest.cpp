/*
 * Checks the state the host stores and gives back. documentOf builds the XML document, stateOf
 * wraps it into a binary block, and restore or setStateInformation read such a block into a
 * processor. A block is eight header bytes (a fixed magic, then a little-endian length), followed
 * by one line of UTF-8 text and a closing zero. The document holds 22 PARAM elements in the tree's
 * order, then Routing, IRLoader, Tuner and CurrentPreset. Tests trace how cables, the cabinet's
 * impulse response and parameter values survive a round trip, which blocks are refused without any
 * change, and how preset text is laid out.
 */
#include "parameters/ParameterTable.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

std::vector<juce::String> childTags (const juce::XmlElement& element)
{
    std::vector<juce::String> tags;
    for (const auto* child : element.getChildIterator())
        tags.push_back (child->getTagName());
    return tags;
}

std::vector<juce::String> attributeNames (const juce::XmlElement& element)
{
    // Attribute names in their stored order, so a test can check the order as well as the set.
    std::vector<juce::String> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));
    return names;
}

juce::MemoryBlock bytesOf (std::initializer_list<juce::uint8> bytes)
{
    // Appends the bytes one at a time, exactly as given, with nothing added.
    juce::MemoryBlock block;
    for (auto byte : bytes)
        block.append (&byte, 1);
    return block;
}

juce::MemoryBlock rawBlock (std::initializer_list<juce::uint8> header, const juce::String& text)
{
    // Header bytes, then the text's UTF-8 bytes, then one closing zero. The length comes only from
    // the header passed in, so a test can write a header that does not match its text.
    juce::MemoryBlock block;
    for (auto byte : header)
        block.append (&byte, 1);
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    block.append ("", 1);
    return block;
}
} // namespace

TEST (StateDocument, FreshProcessorWritesTheParametersAnEmptyRoutingAndTheBuiltInCabinet)
{
    TubolixAudioProcessor processor;
    const auto document = documentOf (processor);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Parameters");

    const auto tags = childTags (*document);
    // 22 PARAM elements plus four others.
    ASSERT_EQ (tags.size(), 26u);
    for (size_t i = 0; i < 22; ++i)
        EXPECT_EQ (tags[i], "PARAM");
    EXPECT_EQ (tags[22], "Routing");
    EXPECT_EQ (tags[23], "IRLoader");
    EXPECT_EQ (tags[24], "Tuner");
    EXPECT_EQ (tags[25], "CurrentPreset");
    const auto& tree = processor.getParameters().state;
    for (int i = 0; i < 22; ++i) // in the tree's own order
        EXPECT_EQ (document->getChildElement (i)->getStringAttribute ("id"), tree.getChild (i)["id"].toString());

    const auto* routing = document->getChildByName ("Routing");
    EXPECT_EQ (routing->getNumChildElements(), 0);
    // A fresh processor has no connections, and Routing carries only these two flags, in this
    // order.
    EXPECT_EQ (attributeNames (*routing), (std::vector<juce::String> { "isValid", "hasFeedback" }));
    EXPECT_EQ (routing->getStringAttribute ("isValid"), "1");
    EXPECT_EQ (routing->getStringAttribute ("hasFeedback"), "0");

    // An empty path, which a reader that knows nothing of the marker takes as "keep the response
    // you have": on a fresh instance, the built-in one.
    const auto* irLoader = document->getChildByName ("IRLoader");
    // builtIn takes the place of fileData when the response is the built-in one.
    EXPECT_EQ (attributeNames (*irLoader), (std::vector<juce::String> { "filePath", "fileName", "builtIn" }));
    EXPECT_EQ (irLoader->getStringAttribute ("filePath"), "");
    EXPECT_EQ (irLoader->getStringAttribute ("fileName"), "4 x 12 Cabinet");
    EXPECT_EQ (irLoader->getStringAttribute ("builtIn"), "1");
}

TEST (StateDocument, TheBlockIsTheMagicNumberTheLengthAndOneLineOfTextEndedByZero)
{
    TubolixAudioProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    // The magic is read little-endian and must equal this exact value.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length counts only the text: the 8 header bytes and the final zero are left out, so a
    // 1,009-byte block carries 1,000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts right after the header and stops before the zero.
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Written on one line, unlike preset text.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
}

TEST (StateDocument, ConnectionsAreWrittenRowByRowWithTheirAttributesInOrder)
{
    TubolixAudioProcessor processor;
    auto& routing = processor.getRouting();
    // Set in an order different from the order they are written in.
    routing.setConnection (10, 3, true);
    routing.setConnection (2, 10, true);
    routing.setConnection (2, 5, true);
    routing.setConnection (5, 2, true);

    const auto document = documentOf (processor);
    const auto* routingElement = document->getChildByName ("Routing");
    std::vector<std::pair<int, int>> written;
    for (const auto* connection : routingElement->getChildIterator())
    {
        EXPECT_EQ (connection->getTagName(), "Connection");
        EXPECT_EQ (attributeNames (*connection), (std::vector<juce::String> { "src", "dst", "enabled" }));
        EXPECT_EQ (connection->getStringAttribute ("enabled"), "1");
        written.emplace_back (connection->getIntAttribute ("src"), connection->getIntAttribute ("dst"));
    }
    // Written sorted by source, and by destination within the same source.
    EXPECT_EQ (written, (std::vector<std::pair<int, int>> { { 2, 5 }, { 2, 10 }, { 5, 2 }, { 10, 3 } }));
    EXPECT_EQ (routingElement->getStringAttribute ("hasFeedback"), "1");
}

TEST (StateDocument, ALoadedFileIsWrittenAfterTheRoutingWithPathNameAndItsBytes)
{
    ScratchFolder scratch;
    // A name with an apostrophe, which must come through as an attribute value.
    const auto file = scratch.file ("Room's IR.wav");
    ASSERT_TRUE (writeWav (file, { 1.0f, 0.5f, 0.25f }));

    TubolixAudioProcessor processor;
    ASSERT_TRUE (processor.getCabinet().loadImpulseResponseFile (file));
    const auto document = documentOf (processor);
    EXPECT_EQ (childTags (*document)[23], "IRLoader");
    // Routing sits at 22 and IRLoader right after it, both following the 22 PARAM elements.
    EXPECT_EQ (childTags (*document)[22], "Routing");
    const auto* irLoader = document->getChildByName ("IRLoader");
    EXPECT_EQ (attributeNames (*irLoader), (std::vector<juce::String> { "filePath", "fileName", "fileData" }));
    EXPECT_EQ (irLoader->getStringAttribute ("filePath"), file.getFullPathName());
    EXPECT_EQ (irLoader->getStringAttribute ("fileName"), "Room's IR.wav");

    juce::MemoryOutputStream carried;
    // fileData is the base64 of the file's bytes and must match what is on disk byte for byte.
    ASSERT_TRUE (juce::Base64::convertFromBase64 (carried, irLoader->getStringAttribute ("fileData")));
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (carried.getMemoryBlock(), onDisk);
}

TEST (StateDocument, ParametersRoutingAndTheImpulseResponseSurviveARoundTrip)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("cab.wav");
    ASSERT_TRUE (writeWav (file, { 1.0f, -0.3f, 0.1f }));

    TubolixAudioProcessor source;
    setPlain (source, id::preampGain, 8.7f);
    setPlain (source, id::masterVolume, 2.2f);
    setPlain (source, id::inputDest, 11.0f);
    setPlain (source, id::variacVoltage, 1.0f);
    setPlain (source, id::modBeef, 1.0f);
    setPlain (source, id::outputTrim, -6.5f);
    source.getRouting().setConnection (10, 3, true);
    source.getRouting().setConnection (2, 10, true);
    // A cable from 4 into itself, which gives the feedback asserted below.
    source.getRouting().setConnection (4, 4, true);
    source.getCabinet().loadImpulseResponseFile (file);

    TubolixAudioProcessor target;
    ASSERT_TRUE (restore (target, stateOf (source)));

    for (const auto* parameter : Parameters::all)
        EXPECT_FLOAT_EQ (plainValue (target, *parameter), plainValue (source, *parameter)) << parameter->id;
    EXPECT_EQ (cablesOf (target), cablesOf (source));
    EXPECT_EQ (target.getRouting().getConnectionCount(), 3);
    EXPECT_TRUE (target.getRouting().hasFeedback());
    EXPECT_TRUE (target.getRouting().isFeedbackInto (4));
    EXPECT_TRUE (target.getCabinet().isLoaded());
    EXPECT_EQ (target.getCabinet().getStatus().filePath, file.getFullPathName());
    EXPECT_EQ (target.getCabinet().getStatus().fileName, "cab.wav");
    // Saving the restored instance gives the same bytes, so a save after a restore loses nothing.
    EXPECT_EQ (stateOf (target), stateOf (source));
}

TEST (StateDocument, TheCabinetThatPlayedIsTheCabinetThatComesBack)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("Room's IR.wav");
    ASSERT_TRUE (writeWav (file, { 1.0f, -0.4f, 0.2f, -0.1f }));

    TubolixAudioProcessor builtIn;
    TubolixAudioProcessor cleared;
    cleared.getCabinet().clearImpulseResponse();
    TubolixAudioProcessor chosen;
    ASSERT_TRUE (chosen.getCabinet().loadImpulseResponseFile (file));

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
        bool loaded;
        juce::String name;
        juce::String path;
    };
    // Three saved cabinets: the built-in response (no path, its own name), no response at all, and
    // a chosen file.
    const Case cases[] {
        { "built-in", stateOf (builtIn), true, "4 x 12 Cabinet", "" },
        { "cleared", stateOf (cleared), false, "", "" },
        { "a chosen file", stateOf (chosen), true, "Room's IR.wav", file.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        // Restored into an instance that plays something else, as a host reuses one.
        const std::function<void (TubolixAudioProcessor&)> starts[] {
            // Targets that keep the built-in response, have none, or already play the file; every
            // pairing must end the same way.
            [] (TubolixAudioProcessor&) {},
            [] (TubolixAudioProcessor& p) { p.getCabinet().clearImpulseResponse(); },
            [&] (TubolixAudioProcessor& p) { p.getCabinet().loadImpulseResponseFile (file); },
        };
        for (const auto& start : starts)
        {
            TubolixAudioProcessor target;
            start (target);
            ASSERT_TRUE (restore (target, c.state)) << c.what;
            EXPECT_EQ (target.getCabinet().isLoaded(), c.loaded) << c.what;
            EXPECT_EQ (target.getCabinet().getStatus().fileName, c.name) << c.what;
            EXPECT_EQ (target.getCabinet().getStatus().filePath, c.path) << c.what;
            // What the target played before leaves no trace in its next save.
            EXPECT_EQ (stateOf (target), c.state) << c.what;
        }
    }
}

namespace
{
// The output of a few blocks of a steady tone.
std::vector<float> renderTone (TubolixAudioProcessor& processor)
{
    // Rate and block size are set before prepareToPlay. Four blocks of 256 samples carry a sine of
    // amplitude 0.3 at 0.05 radians a sample on channels 0 and 1, with the phase kept across
    // blocks through block * 256 + i. Any further output channels stay silent, and channel 0's
    // 1024 output samples are returned.
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    std::vector<float> output;
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        buffer.clear();
        for (int i = 0; i < 256; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, 0.3f * std::sin (0.05f * (float) (block * 256 + i)));
        processor.processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    }
    return output;
}
} // namespace

// A session moved to another machine, or a response file renamed since.
TEST (StateDocument, AChosenFileThatHasGoneComesBackFromTheCopyInTheState)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("Mic'd cab.wav");
    // Written at 44100 Hz, a rate other than the 48000 Hz renderTone plays at.
    ASSERT_TRUE (writeWav (file, { 1.0f, -0.6f, 0.3f, 0.2f, -0.1f }, 44100.0));

    TubolixAudioProcessor source;
    ASSERT_TRUE (source.getCabinet().loadImpulseResponseFile (file));
    const auto saved = stateOf (source);
    const auto heard = renderTone (source);
    // With the file gone, only the copy inside saved can bring the response back.
    ASSERT_TRUE (file.deleteFile());

    TubolixAudioProcessor target;
    // Cleared first, so a loaded cabinet can only come from the restore.
    target.getCabinet().clearImpulseResponse();
    ASSERT_TRUE (restore (target, saved));
    EXPECT_TRUE (target.getCabinet().isLoaded());
    EXPECT_EQ (target.getCabinet().getStatus().fileName, "Mic'd cab.wav");
    EXPECT_EQ (target.getCabinet().getStatus().filePath, file.getFullPathName());
    EXPECT_EQ (stateOf (target), saved); // saved again, it still carries the response

    const auto played = renderTone (target);
    ASSERT_EQ (played.size(), heard.size());
    // Each sample lies within 1e-6 of the source's, so the copy plays as the file did.
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_NEAR (played[i], heard[i], 1.0e-6f) << i;
}

TEST (StateDocument, AFileTooLargeToCarryTravelsByPathOnly)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("hall.wav");
    // Three bytes a frame: just over the copy limit.
    std::vector<float> samples (CabinetImpulseResponse::kMaximumCopySize / 3 + 1000, 0.0f);
    // A single impulse at the start of a long, otherwise silent response.
    samples[0] = 1.0f;
    ASSERT_TRUE (writeWav (file, samples));
    // kMaximumCopySize / 3 + 1000 frames of three bytes come to about 3000 bytes over the limit,
    // before the header is counted.
    ASSERT_GT (file.getSize(), (juce::int64) CabinetImpulseResponse::kMaximumCopySize);

    TubolixAudioProcessor source;
    ASSERT_TRUE (source.getCabinet().loadImpulseResponseFile (file));
    const auto saved = stateOf (source);
    const auto document = documentOf (source);
    // Too large to copy, so the document carries only the path.
    EXPECT_FALSE (document->getChildByName ("IRLoader")->hasAttribute ("fileData"));

    TubolixAudioProcessor withFile;
    ASSERT_TRUE (restore (withFile, saved));
    // With the file in place, the path is enough to load it.
    EXPECT_EQ (withFile.getCabinet().getStatus().filePath, file.getFullPathName());

    ASSERT_TRUE (file.deleteFile());
    TubolixAudioProcessor withoutFile;
    ASSERT_TRUE (restore (withoutFile, saved));
    // With neither the file nor a copy, the cabinet ends up with no response rather than the
    // built-in one.
    EXPECT_FALSE (withoutFile.getCabinet().isLoaded());
    EXPECT_EQ (withoutFile.getCabinet().getStatus().fileName, "");
}

TEST (StateDocument, ACarriedCopyThatHoldsNoPlayableResponseTurnsTheCabinetOff)
{
    juce::MemoryOutputStream longText;
    // kMaximumCopySize / 3 * 4 base64 characters decode to at most kMaximumCopySize bytes, and 8
    // more characters decode to 6 more bytes. Because of the division, the copy lands 4 to 6 bytes
    // over the limit.
    for (size_t i = 0; i < CabinetImpulseResponse::kMaximumCopySize / 3 * 4 + 8; ++i)
        longText << "A";
    // A copy that is not base64, base64 of text that is not audio, and one too long to carry.
    const juce::String copies[] {
        "not base64 at all!",
        juce::Base64::toBase64 ("these are not samples"),
        longText.toString(),
    };
    for (const auto& copy : copies)
    {
        TubolixAudioProcessor processor;
        // The path points nowhere, so nothing but the copy could load a response.
        ASSERT_TRUE (
            restore (processor, blockOf (documentWith ({}, "<IRLoader filePath=\"/nonexistent/tubolix/ir.wav\" "
                                                           "fileName=\"ir.wav\" fileData=\""
                                                               + copy + "\"/>"))));
        // Failure messages show only the first 40 characters of the copy.
        EXPECT_FALSE (processor.getCabinet().isLoaded()) << copy.substring (0, 40);
        EXPECT_EQ (processor.getCabinet().getStatus().fileName, "") << copy.substring (0, 40);
    }
}

TEST (StateDocument, AnIRLoaderNamingAMissingFileTurnsTheCabinetOff)
{
    TubolixAudioProcessor processor;
    // The named file does not exist.
    ASSERT_TRUE (restore (processor, blockOf (documentWith ({}, "<IRLoader filePath=\"/nonexistent/tubolix/ir.wav\" "
                                                                "fileName=\"ir.wav\"/>"))));
    EXPECT_FALSE (processor.getCabinet().isLoaded());

    TubolixAudioProcessor other;
    // A path that is not absolute.
    ASSERT_TRUE (restore (other, blockOf (documentWith ({}, "<IRLoader filePath=\"relative/ir.wav\"/>"))));
    EXPECT_FALSE (other.getCabinet().isLoaded());

    TubolixAudioProcessor folder;
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    // A folder, which holds no response.
    ASSERT_TRUE (restore (folder, blockOf (documentWith ({}, "<IRLoader filePath=\"" + temporary + "\"/>"))));
    EXPECT_FALSE (folder.getCabinet().isLoaded());
}

TEST (StateDocument, AnIRLoaderWithAnEmptyPathKeepsTheResponse)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("cab.wav");
    ASSERT_TRUE (writeWav (file, { 1.0f, 0.5f }));

    TubolixAudioProcessor processor;
    processor.getCabinet().loadImpulseResponseFile (file);
    // An empty filePath keeps the file already loaded, and the fileName given is not used.
    ASSERT_TRUE (restore (processor, blockOf (documentWith ({}, "<IRLoader filePath=\"\" fileName=\"x.wav\"/>"))));
    EXPECT_TRUE (processor.getCabinet().isLoaded());
    EXPECT_EQ (processor.getCabinet().getStatus().filePath, file.getFullPathName());

    TubolixAudioProcessor builtIn;
    // With no filePath attribute at all, a fresh instance keeps its built-in response.
    ASSERT_TRUE (restore (builtIn, blockOf (documentWith ({}, "<IRLoader fileName=\"x.wav\"/>"))));
    EXPECT_TRUE (builtIn.getCabinet().isLoaded());
    EXPECT_EQ (builtIn.getCabinet().getStatus().fileName, "4 x 12 Cabinet");
}

TEST (StateDocument, RefusedBlocksChangeNothing)
{
    const juce::String text = "<Parameters><PARAM id=\"bass\" value=\"1.0\"/><Routing/></Parameters>";
    // The text's UTF-8 byte count plus one fits in one byte here, so it fills only the first
    // length byte of the header.
    const auto length = (juce::uint8) (text.getNumBytesAsUTF8() + 1);
    // Each block is wrong in one way. wrong magic changes only the first header byte, and the
    // negative length sets all four length bytes to 0xff, which reads as -1 as a signed 32-bit
    // value.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> refused {
        { "empty", {} },
        { "eight bytes", bytesOf ({ 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0 }) },
        { "wrong magic", rawBlock ({ 0x57, 0x43, 0x32, 0x21, length, 0, 0, 0 }, text) },
        { "zero length", rawBlock ({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0 }, text) },
        { "negative length", rawBlock ({ 0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0xff }, text) },
        { "not XML", rawBlock ({ 0x56, 0x43, 0x32, 0x21, 0x40, 0, 0, 0 }, "this is not <xml") },
        { "wrong root", blockOf ("<Params><Routing/></Params>") },
        { "root in other letter case", blockOf ("<parameters><Routing/></parameters>") },
        { "not UTF-8", bytesOf ({ 0x56, 0x43, 0x32, 0x21, 20,  0,   0,   0,   '<', 'P',  'a', 'r', 'a', 'm',
                                  'e',  't',  'e',  'r',  's', ' ', 'a', '=', '"', 0xe9, '"', '/', '>', 0 }) },
        { "truncated sequence", bytesOf ({ 0x56, 0x43, 0x32, 0x21, 14,  0,   0,   0,   '<', 'P', 'a',
                                           'r',  'a',  'm',  'e',  't', 'e', 'r', 's', '/', '>', 0xe9 }) },
        // Found by fuzzing: lead bytes the framework's own check lets through carry its reader
        // past the end of the text.
        { "lead bytes without continuations",
          bytesOf ({ 0x56, 0x43, 0x32, 0x21, 15,   0,    0,    0,    '<',  '?', 'x', 0xe6,
                     0xe6, 0xe6, 0xe6, 0xe6, 0xe6, 0xe6, 0xe6, 0xe6, 0xe6, '?', '>' }) },
    };

    for (const auto& [what, block] : refused)
    {
        TubolixAudioProcessor processor;
        setPlain (processor, id::preampGain, 9.0f);
        processor.getRouting().setConnection (3, 4, true);
        const auto before = stateOf (processor);

        // Each block goes through the test's restore and also straight through
        // setStateInformation. The latter returns nothing, so the saved state below is what shows
        // that neither call changed anything.
        EXPECT_FALSE (restore (processor, block)) << what;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (stateOf (processor), before) << what;
        // The cabinet keeps its built-in response as well.
        EXPECT_TRUE (processor.getCabinet().isLoaded()) << what;
        EXPECT_EQ (processor.getCabinet().getStatus().fileName, "4 x 12 Cabinet") << what;
    }

    // The same text, wrapped properly, is taken.
    TubolixAudioProcessor processor;
    // The same text under the accepted header is taken, so the refusals above come from the
    // wrapping, not the text.
    EXPECT_TRUE (restore (processor, rawBlock ({ 0x56, 0x43, 0x32, 0x21, length, 0, 0, 0 }, text)));
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 1.0f);
}

TEST (StateDocument, ConnectionsOutOfRangeOrNotEnabledAreSkippedAndTheOthersApply)
{
    TubolixAudioProcessor processor;
    ASSERT_TRUE (restore (processor, blockOf (documentWith ("<Connection dst=\"2\" enabled=\"1\"/>"
                                                            "<Connection src=\"1\" enabled=\"1\"/>"
                                                            "<Connection src=\"11\" dst=\"2\" enabled=\"1\"/>"
                                                            "<Connection src=\"-1\" dst=\"2\" enabled=\"1\"/>"
                                                            "<Connection src=\"3\" dst=\"11\" enabled=\"1\"/>"
                                                            "<Connection src=\"4\" dst=\"5\" enabled=\"0\"/>"
                                                            "<Connection src=\"4\" dst=\"6\"/>"
                                                            "<Connection src=\"99999999999\" dst=\"1\" enabled=\"1\"/>"
                                                            "<Connection src=\"6\" dst=\"7\" enabled=\"2\"/>"
                                                            "<Connection src=\"abc\" dst=\" 3\" enabled=\"1\"/>"
                                                            "<Connection src=\"10\" dst=\"9x\" enabled=\"-1\"/>"
                                                            "<Cable src=\"8\" dst=\"8\" enabled=\"1\"/>"))));
    // Traced: a connection missing src, dst or enabled is skipped, as are ends outside 0 to 10,
    // enabled 0 and a source too big for an int, and the Cable tag is ignored. A value that is
    // present is read by its leading number, so "abc" gives 0, " 3" gives 3 and "9x" gives 9, and
    // any nonzero enabled counts, 2 and -1 included. That leaves 0 to 3, 6 to 7 and 10 to 9.
    EXPECT_EQ (cablesOf (processor), (std::vector<std::pair<int, int>> { { 0, 3 }, { 6, 7 }, { 10, 9 } }));
    EXPECT_EQ (processor.getRouting().getConnectionCount(), 3);
    EXPECT_TRUE (processor.getRouting().isValid());
}

TEST (StateDocument, OnlyTheFirstRoutingElementIsRestored)
{
    TubolixAudioProcessor processor;
    ASSERT_TRUE (restore (
        processor, blockOf (documentWith ("<Connection src=\"1\" dst=\"2\" enabled=\"1\"/>",
                                          "<Routing><Connection src=\"7\" dst=\"8\" enabled=\"1\"/></Routing>"))));
    // Only the cable from the first Routing element is applied; the later one's 7 to 8 is ignored.
    EXPECT_EQ (cablesOf (processor), (std::vector<std::pair<int, int>> { { 1, 2 } }));

    const auto document = documentOf (processor);
    int routingElements = 0;
    for (const auto* child : document->getChildIterator())
        routingElements += child->getTagName() == "Routing" ? 1 : 0;
    // A save writes exactly one Routing element.
    EXPECT_EQ (routingElements, 1);
    // Routing and IRLoader do not end up as children of the parameter tree.
    EXPECT_FALSE (processor.getParameters().state.getChildWithName ("Routing").isValid());
    EXPECT_FALSE (processor.getParameters().state.getChildWithName ("IRLoader").isValid());
}

TEST (StateDocument, RestoredCablesAreCountedAndHeardInTheNextBlock)
{
    TubolixAudioProcessor restored;
    TubolixAudioProcessor patched;
    // Both instances are prepared the same way before any cable changes.
    for (auto* processor : { &restored, &patched })
    {
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
    }
    patched.getRouting().setConnection (2, 5, true);
    patched.getRouting().setConnection (4, 7, true);
    patched.getRouting().setConnection (10, 1, true);
    // restored gets its cables only through the state.
    ASSERT_TRUE (restore (restored, stateOf (patched)));
    EXPECT_EQ (restored.getRouting().getConnectionCount(), 3);

    const auto channels = restored.getTotalNumOutputChannels();
    juce::AudioBuffer<float> a (channels, 256), b (channels, 256);
    for (auto* buffer : { &a, &b })
    {
        buffer->clear();
        for (int i = 0; i < 256; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer->setSample (channel, i, 0.3f * std::sin (0.05f * (float) i));
    }
    juce::MidiBuffer midi;
    restored.processBlock (a, midi);
    patched.processBlock (b, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST (StateDocument, SavingAfterAChangeWritesOnlyTheChangedRouting)
{
    TubolixAudioProcessor processor;
    processor.getRouting().setConnection (1, 2, true);
    // The processor's own state is restored before the routing changes.
    ASSERT_TRUE (restore (processor, stateOf (processor)));
    processor.getRouting().setConnection (1, 2, false);
    processor.getRouting().setConnection (3, 10, true);

    const auto document = documentOf (processor);
    EXPECT_EQ (childTags (*document).size(), 26u); // 22 parameters, Routing, IRLoader, Tuner, CurrentPreset
    const auto* routing = document->getChildByName ("Routing");
    // Only 3 to 10 is written: the 1 to 2 cable was removed after the restore, and nothing from
    // the restored document brings it back.
    ASSERT_EQ (routing->getNumChildElements(), 1);
    EXPECT_EQ (routing->getChildElement (0)->getIntAttribute ("src"), 3);
    EXPECT_EQ (routing->getChildElement (0)->getIntAttribute ("dst"), 10);
}

TEST (StateDocument, AStateWithoutRoutingClearsThePatching)
{
    TubolixAudioProcessor processor;
    processor.getRouting().setConnection (4, 4, true);
    // A state with no Routing clears every cable, whereas a preset without one leaves them alone.
    ASSERT_TRUE (restore (processor, blockOf ("<Parameters><PARAM id=\"bass\" value=\"2.0\"/></Parameters>")));
    EXPECT_TRUE (cablesOf (processor).empty());
    EXPECT_EQ (processor.getRouting().getConnectionCount(), 0);
    EXPECT_FALSE (processor.getRouting().hasFeedback());
    // Removing the 4 to 4 cable also clears the feedback into 4.
    EXPECT_FALSE (processor.getRouting().isFeedbackInto (4));
    EXPECT_TRUE (processor.getRouting().isValid());
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 2.0f);
}

TEST (StateDocument, ValuesThatAreNotFiniteNumbersLeaveTheirParametersAlone)
{
    TubolixAudioProcessor processor;
    setPlain (processor, id::preampGain, 7.0f);
    setPlain (processor, id::bass, 3.0f);
    setPlain (processor, id::treble, 4.0f);
    setPlain (processor, id::outputTrim, -2.0f);
    setPlain (processor, id::masterVolume, 6.0f);
    setPlain (processor, id::biasAdjust, 40.0f);
    setPlain (processor, id::inputTrim, 3.0f);
    // Exponents past an int: 2^32 + 1 read as an int that wraps would make 5e1, 2^32 - 1 make 5e-1.
    ASSERT_TRUE (restore (processor, blockOf ("<Parameters>"
                                              "<PARAM id=\"master_volume\" value=\"5e4294967297\"/>"
                                              "<PARAM id=\"bias_adjust\" value=\" 5e4294967295\"/>"
                                              "<PARAM id=\"input_trim\" value=\"loud\"/>"
                                              "<PARAM id=\"preamp_gain\" value=\"nan\"/>"
                                              "<PARAM id=\"bass\" value=\"inf\"/>"
                                              "<PARAM id=\"treble\" value=\"1e39\"/>"
                                              "<PARAM id=\"output_trim\" value=\"-1e400\"/>"
                                              "<PARAM id=\"middle\" value=\"1e30\"/>"
                                              "<PARAM id=\"presence\" value=\"2.5\"/>"
                                              "<Routing/></Parameters>")));
    // nan, inf, 1e39 (past the largest float) and -1e400 (past the largest double) are not finite
    // and leave their parameters alone. The two huge exponents and "loud" leave theirs too. 1e30
    // is finite and stops at middle's top of 10, and presence takes 2.5.
    EXPECT_FLOAT_EQ (plainValue (processor, id::preampGain), 7.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 3.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::treble), 4.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::outputTrim), -2.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::middle), 10.0f); // finite values are clamped to the range
    EXPECT_FLOAT_EQ (plainValue (processor, id::presence), 2.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::masterVolume), 6.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::biasAdjust), 40.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::inputTrim), 3.0f);

    // Every normalized value the host sees is finite.
    for (auto* parameter : hostParametersOf (processor))
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

TEST (StateDocument, ThePresetTextIsTheDocumentWithVersionsInJucesDefaultLayout)
{
    TubolixAudioProcessor processor;
    setPlain (processor, id::bass, 2.5f);
    processor.getRouting().setConnection (10, 3, true);
    processor.getRouting().setConnection (4, 4, true);

    // The expected layout is the declaration, a blank line, and the root with both versions. Then
    // come the PARAM elements by id in alphabetical order, one decimal each, and last Routing with
    // its flags and its connections sorted by source, all with two-space indentation.
    const juce::StringArray expectedLines {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "",
        "<Parameters presetVersion=\"1.0\" pluginVersion=\"4.3.0\">",
        "  <PARAM id=\"autogain\" value=\"0.0\"/>",
        "  <PARAM id=\"bass\" value=\"2.5\"/>",
        "  <PARAM id=\"bias_adjust\" value=\"50.0\"/>",
        "  <PARAM id=\"bypass\" value=\"0.0\"/>",
        "  <PARAM id=\"gate_release\" value=\"100.0\"/>",
        "  <PARAM id=\"gate_threshold\" value=\"-80.0\"/>",
        "  <PARAM id=\"input_dest\" value=\"0.0\"/>",
        "  <PARAM id=\"input_trim\" value=\"0.0\"/>",
        "  <PARAM id=\"master_volume\" value=\"3.0\"/>",
        "  <PARAM id=\"middle\" value=\"5.0\"/>",
        "  <PARAM id=\"mod_beef\" value=\"0.0\"/>",
        "  <PARAM id=\"mod_gain_boost\" value=\"0.0\"/>",
        "  <PARAM id=\"mod_input_warmth\" value=\"0.0\"/>",
        "  <PARAM id=\"mod_plexi_mid\" value=\"0.0\"/>",
        "  <PARAM id=\"mod_tight_bass\" value=\"0.0\"/>",
        "  <PARAM id=\"output_trim\" value=\"0.0\"/>",
        "  <PARAM id=\"oversampling\" value=\"0.0\"/>",
        "  <PARAM id=\"preamp_gain\" value=\"5.0\"/>",
        "  <PARAM id=\"presence\" value=\"5.0\"/>",
        "  <PARAM id=\"spectrum_viz\" value=\"1.0\"/>",
        "  <PARAM id=\"treble\" value=\"5.0\"/>",
        "  <PARAM id=\"variac_voltage\" value=\"4.0\"/>",
        "  <Routing isValid=\"1\" hasFeedback=\"1\">",
        "    <Connection src=\"4\" dst=\"4\" enabled=\"1\"/>",
        "    <Connection src=\"10\" dst=\"3\" enabled=\"1\"/>",
        "  </Routing>",
        "</Parameters>",
        "",
    };
    // Joining with CR LF after the final empty line means the text also ends in CR LF.
    EXPECT_EQ (processor.getPresets().createPresetText(), expectedLines.joinIntoString ("\r\n"));
}

TEST (StateDocument, PresetAttributesWrapAtSixtyCharacters)
{
    TubolixAudioProcessor processor;
    // Any property on the tree's root is written as an attribute of the root element.
    processor.getParameters().state.setProperty ("sessionNote", "a note long enough to push the root past the wrap",
                                                 nullptr);
    const auto lines = juce::StringArray::fromLines (processor.getPresets().createPresetText());
    EXPECT_EQ (lines[2], "<Parameters sessionNote=\"a note long enough to push the root past the wrap\"");
    // Once the root's first line passes the wrap width, the remaining attributes go on a new line,
    // indented 12 spaces, the length of "<Parameters ".
    EXPECT_EQ (lines[3], "            presetVersion=\"1.0\" pluginVersion=\"4.3.0\">");
}

TEST (StateDocument, TheVersionAttributesOfALoadedPresetStayOutOfLaterStates)
{
    TubolixAudioProcessor processor;
    const auto preset = juce::parseXML ("<Parameters presetVersion=\"9.9\" pluginVersion=\"0.1\">"
                                        "<PARAM id=\"bass\" value=\"1.0\"/></Parameters>");
    ASSERT_TRUE (processor.getPresets().loadPresetDocument (*preset));
    const auto document = documentOf (processor);
    // A loaded preset's versions are dropped rather than kept as attributes of the state's root.
    EXPECT_FALSE (document->hasAttribute ("presetVersion"));
    EXPECT_FALSE (document->hasAttribute ("pluginVersion"));

    // A preset written now carries the current versions.
    const auto text = processor.getPresets().createPresetText();
    // Preset text carries the current versions, not the loaded 9.9 and 0.1.
    EXPECT_TRUE (text.contains ("presetVersion=\"1.0\" pluginVersion=\"4.3.0\""));
}

TEST (StateDocument, DocumentsTheXmlReaderWouldMishandleAreRefused)
{
    juce::String nested = "<Parameters>";
    // 5000 nested elements, each closed again, so the text is well formed but very deep.
    for (int i = 0; i < 5000; ++i)
        nested << "<a>";
    for (int i = 0; i < 5000; ++i)
        nested << "</a>";
    nested << "</Parameters>";

    // An entity defined as two copies of itself, used inside an attribute value.
    const auto laughs = juce::String ("<?xml version=\"1.0\"?><!DOCTYPE Parameters [<!ENTITY a \"&a;&a;\">]>"
                                      "<Parameters><PARAM id=\"bass\" value=\"&a;\"/></Parameters>");

    // Found by fuzzing: an instruction inside an element hangs the reader, and a character
    // reference cut off by the end of the text makes it read past the end.
    const juce::String instruction = "<Parameters><PARAM id=\"bass\" value=\"1.0\"/><?pi?>x</Parameters>";
    const juce::String cutOff = "<Parameters><PARAM id=\"bass\" value=\"1.0\"/>&#x1";

    for (const auto& text : { nested, laughs, instruction, cutOff })
    {
        juce::MemoryBlock block;
        // The length starts at zero and is filled in once the text and closing zero are appended.
        // It is set to the size minus the 9 bytes that are not text, and swapIfBigEndian keeps it
        // little-endian on any host.
        const juce::uint8 header[] = { 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0 };
        block.append (header, sizeof (header));
        block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        block.append ("", 1);
        static_cast<juce::uint32*> (block.getData())[1] =
            juce::ByteOrder::swapIfBigEndian ((juce::uint32) block.getSize() - 9);

        TubolixAudioProcessor processor;
        const auto before = stateOf (processor);
        EXPECT_FALSE (restore (processor, block));
        // The document is refused and the processor stays exactly as it was.
        EXPECT_EQ (stateOf (processor), before);
    }
}
} // namespace tubolix::test
