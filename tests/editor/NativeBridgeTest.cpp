/*
 * Drives NativeBridge, the object the editor's page calls into, against a real processor. Each
 * page call takes a juce::var argument list, coerces or clamps what it can, changes the processor
 * and answers a juce::var, often JSON text. Some calls also push a script at once through the
 * callback, which is captured here in pushed instead of reaching a browser. pushStateChanges is
 * the timer's side: it pushes scripts only for changes made elsewhere (host, presets, MIDI), each
 * once, and reports whether it sent anything. DialogFixture covers the methods that receive a file
 * chosen in a dialog.
 */
#include "editor/NativeBridge.h"
#include "editor/LogCapture.h"
#include "parameters/ParameterTable.h"
#include "processor/TubolixAudioProcessor.h"
#include "state/CabinetImpulseResponse.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tubolix::test
{
namespace
{
juce::Array<juce::var> args (std::initializer_list<juce::var> values)
{
    return juce::Array<juce::var> (values);
}

juce::String currentPreset (const char* json)
{
    // Builds the guarded call the bridge pushes, so the cases below need give only the preset's
    // JSON.
    return juce::String ("if (typeof window.updateCurrentPreset === 'function') { window.updateCurrentPreset(") + json
           + "); }";
}

class NativeBridgeFixture : public testing::Test
{
protected:
    int inputDestIndex()
    {
        // dynamic_cast on a reference throws std::bad_cast if the input destination isn't a choice
        // parameter, which fails the test loudly.
        return dynamic_cast<juce::AudioParameterChoice&> (
                   *processor.getParameters().getParameter (Parameters::inputDest.id))
            .getIndex();
    }

    float plain (const ParameterSpec& spec)
    {
        auto* parameter = processor.getParameters().getParameter (spec.id);
        // Parameters hold 0–1. convertFrom0to1 maps back to the range the spec declares, so checks
        // can use plain units such as 3.3.
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void setPlain (const ParameterSpec& spec, float value)
    {
        auto* parameter = processor.getParameters().getParameter (spec.id);
        // Normalises a plain value and sets it from outside the bridge, so pushStateChanges treats
        // the change as not the page's own.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    TubolixAudioProcessor processor;
    juce::StringArray pushed;
    // Pushed scripts are recorded in order, so tests compare whole sequences and can clear them
    // between steps.
    NativeBridge bridge { processor, [this] (const juce::String& script) { pushed.add (script); } };
};
// A bridge whose dialogs pick files in a folder of its own, removed afterwards.
class DialogFixture : public NativeBridgeFixture
{
protected:
    // Deletes the folder and everything saved into it, even when a case fails partway.
    ~DialogFixture() override { folder.deleteRecursively(); }

    // Random, as a case running at the same time in another process must not share it.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tubolix-dialogs-" + juce::Uuid().toString());
    // Declared after folder, so it is initialised after it and the folder exists before any case
    // body runs.
    bool created = folder.createDirectory().wasOk();
};
} // namespace

TEST_F (NativeBridgeFixture, SetRoutingReadsConnectedByTheCoercionTable)
{
    auto& routing = processor.getRouting();

    // Connection values are coerced: the string "true" and 1 connect, the string "yes"
    // disconnects, and 3.7 and 5.2 are truncated to 3 and 5.
    EXPECT_EQ (bridge.setRouting (args ({ 3, 5, "true" })), juce::var (true));
    EXPECT_TRUE (routing.isConnected (3, 5));
    EXPECT_EQ (bridge.setRouting (args ({ 3, 5, "yes" })), juce::var (true));
    EXPECT_FALSE (routing.isConnected (3, 5));
    EXPECT_EQ (bridge.setRouting (args ({ 3, 5, 1 })), juce::var (true));
    EXPECT_TRUE (routing.isConnected (3, 5));
    EXPECT_EQ (bridge.setRouting (args ({ 3.7, 5.2, false })), juce::var (true));
    EXPECT_FALSE (routing.isConnected (3, 5));
    // Zero confirms that the truncated call reached the same pair, 3→5, rather than a rounded 4→5.
    EXPECT_EQ (routing.getConnectionCount(), 0);
}

TEST_F (NativeBridgeFixture, SetRoutingOutsideThePatchbayChangesNothingButAnswersTrue)
{
    // Indices outside 0–10 are refused. 4294967297 is 2^32 + 1, which would land on index 1 if cut
    // to 32 bits.
    for (const auto& arguments : { args ({ 11, 0, true }), args ({ 0, 11, true }), args ({ -1, 3, true }),
                                   args ({ juce::int64 (4294967297), 3, true }) })
        EXPECT_EQ (bridge.setRouting (arguments), juce::var (true));

    EXPECT_EQ (processor.getRouting().getConnectionCount(), 0);
}

TEST_F (NativeBridgeFixture, CallsWithTooFewArgumentsAnswerFalseAndDoNothing)
{
    LogCapture log;
    // setRouting needs three arguments; with two it answers false and logs nothing.
    EXPECT_EQ (bridge.setRouting (args ({ 3, 5 })), juce::var (false));
    EXPECT_EQ (bridge.setInputDest ({}), juce::var (false));
    EXPECT_EQ (processor.getRouting().getConnectionCount(), 0);
    EXPECT_EQ (inputDestIndex(), 0);
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
}

TEST_F (NativeBridgeFixture, SetInputDestClampsToTheParametersChoices)
{
    // Requests are clamped to 0–11 and fractions are truncated (2.8 gives 2, not 3), while a
    // numeric string such as "7" is read as a number.
    const struct
    {
        juce::var requested;
        int index;
    } cases[] = { { 4, 4 }, { -4, 0 }, { 15, 11 }, { 11, 11 }, { 10, 10 }, { 2.8, 2 }, { "7", 7 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (bridge.setInputDest (args ({ c.requested })), juce::var (true));
        EXPECT_EQ (inputDestIndex(), c.index) << c.requested.toString();
    }
}

TEST_F (NativeBridgeFixture, EachCallFromThePageIsLoggedWithWhatItAskedAndDid)
{
    const struct
    {
        const char* what;
        std::function<void()> call;
        std::vector<juce::StringArray> mentioned;
    } cases[] = {
        { "setInputDest",
          [&] { bridge.setInputDest (args ({ 15 })); },
          { { "setInputDest", "15" }, { "input_dest", "11" } } },
        { "loadPreset", [&] { bridge.loadPreset (args ({ 6 })); }, { { "loadPreset", "6" } } },
        { "clearIR", [&] { bridge.clearIR(); }, { { "clearIR" } } },
        { "loadDefaultIR", [&] { bridge.loadDefaultIR(); }, { { "loadDefaultIR" } } },
    };

    // Each case gets its own capture, so a line from an earlier case can't satisfy a later one;
    // setInputDest must log both the 15 asked for and the 11 applied.
    for (const auto& c : cases)
    {
        LogCapture log;
        c.call();
        for (const auto& fragments : c.mentioned)
            EXPECT_TRUE (log.mentions (fragments)) << c.what << ": " << log.lines.joinIntoString (" | ");
    }
}

TEST_F (NativeBridgeFixture, RoutingStateListsPairsInSourceThenDestinationOrder)
{
    // The answer is JSON text of [source, destination] pairs sorted, not in the order set: (10,3)
    // then (0,1) lists as [[0,1],[10,3]].
    EXPECT_EQ (bridge.getRoutingState(), juce::var ("[]"));

    auto& routing = processor.getRouting();
    routing.setConnection (10, 3, true);
    routing.setConnection (0, 1, true);
    EXPECT_EQ (bridge.getRoutingState(), juce::var ("[[0,1],[10,3]]"));

    // A node may connect to itself, and such pairs sort among the rest.
    routing.setConnection (0, 0, true);
    routing.setConnection (10, 10, true);
    EXPECT_EQ (bridge.getRoutingState(), juce::var ("[[0,0],[0,1],[10,3],[10,10]]"));
}

TEST_F (NativeBridgeFixture, LoadPresetAppliesTheFactoryPresetAndAnswersItsHints)
{
    // The answer gives the page hints: whether to open two panels and which input destination the
    // preset chose, which is applied at once.
    EXPECT_EQ (bridge.loadPreset (args ({ 6 })),
               juce::var ("{\"expandCircuitPanel\":true,\"expandPatchbayPanel\":true,\"inputDest\":2}"));
    EXPECT_EQ (inputDestIndex(), 2);

    EXPECT_EQ (bridge.loadPreset (args ({ 5 })),
               juce::var ("{\"expandCircuitPanel\":false,\"expandPatchbayPanel\":false,\"inputDest\":0}"));
    // Preset 5's own patch replaces the routing preset 6 left.
    EXPECT_EQ (bridge.getRoutingState(), juce::var ("[[2,5],[4,7]]"));
}

TEST_F (NativeBridgeFixture, LoadPresetOutsideTheListOrWithoutIndexAppliesNothing)
{
    setPlain (Parameters::preampGain, 3.3f);
    processor.getRouting().setConnection (1, 2, true);

    // An index past the list and one far too large for an int answer the default hints but apply
    // nothing; with no index the answer is empty JSON and nothing is logged.
    EXPECT_EQ (bridge.loadPreset (args ({ 7 })),
               juce::var ("{\"expandCircuitPanel\":false,\"expandPatchbayPanel\":false,\"inputDest\":0}"));
    EXPECT_EQ (bridge.loadPreset (args ({ 1.0e300 })),
               juce::var ("{\"expandCircuitPanel\":false,\"expandPatchbayPanel\":false,\"inputDest\":0}"));

    LogCapture log;
    EXPECT_EQ (bridge.loadPreset ({}), juce::var ("{}"));
    EXPECT_TRUE (log.lines.isEmpty());

    // The gain and cable set earlier survive all three calls.
    EXPECT_FLOAT_EQ (plain (Parameters::preampGain), 3.3f);
    EXPECT_EQ (bridge.getRoutingState(), juce::var ("[[1,2]]"));
}

TEST_F (NativeBridgeFixture, IRStatusIsValidJsonForEveryName)
{
    EXPECT_EQ (bridge.getIRStatus(), juce::var ("{\"loaded\":true,\"fileName\":\"4 x 12 Cabinet\"}"));

    juce::TemporaryFile response ("wav");
    // Copies of the built-in response give real audio under awkward names.
    ASSERT_TRUE (response.getFile().replaceWithData (CabinetImpulseResponse::getBuiltInData(),
                                                     CabinetImpulseResponse::getBuiltInSize()));

    for (const auto& name :
         { juce::String ("Mike's \"Room\" \\ 1.wav"), juce::String::fromUTF8 ("Kl\xc3\xa4nge \xf0\x9f\x8e\xb8\t.wav") })
    {
        // Names with a quote, a double quote and a backslash, then non-ASCII letters and a tab,
        // are loaded from a sibling copy that is deleted before the status is asked for.
        const auto file = response.getFile().getSiblingFile (name);
        ASSERT_TRUE (response.getFile().copyFileTo (file));
        processor.getCabinet().loadImpulseResponseFile (file);
        file.deleteFile();

        const auto answer = bridge.getIRStatus().toString();
        // Only printable ASCII may appear, so the quotes, backslash, non-ASCII letters and tab
        // must all be escaped, and parsing must still give back the exact name.
        EXPECT_TRUE (answer.containsOnly (" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                          "abcdefghijklmnopqrstuvwxyz{|}~"))
            << answer;
        const auto status = juce::JSON::parse (answer);
        EXPECT_EQ (status.getProperty ("loaded", false), juce::var (true)) << answer;
        EXPECT_EQ (status.getProperty ("fileName", {}).toString(), name) << answer;
    }
}

TEST_F (NativeBridgeFixture, ClearIRTakesTheCabinetOutAndTellsThePage)
{
    // clearIR pushes the new status itself, besides answering true.
    EXPECT_EQ (bridge.clearIR(), juce::var (true));
    EXPECT_FALSE (processor.getCabinet().isLoaded());
    EXPECT_EQ (pushed, juce::StringArray (
                           "if (typeof window.updateIRStatus === 'function') { window.updateIRStatus(false, ''); }"));
    EXPECT_EQ (bridge.getIRStatus(), juce::var ("{\"loaded\":false,\"fileName\":\"\"}"));
}

TEST_F (NativeBridgeFixture, LoadDefaultIRBringsTheBuiltInCabinetBackAndTellsThePage)
{
    bridge.clearIR();
    pushed.clear();

    EXPECT_EQ (bridge.loadDefaultIR(), juce::var (true));
    EXPECT_TRUE (processor.getCabinet().isLoaded());
    EXPECT_EQ (processor.getCabinet().getStatus().fileName, CabinetImpulseResponse::kBuiltInName);
    EXPECT_EQ (pushed, juce::StringArray ("if (typeof window.updateIRStatus === 'function') { "
                                          "window.updateIRStatus(true, '4 x 12 Cabinet'); }"));
    EXPECT_EQ (bridge.getIRStatus(), juce::var ("{\"loaded\":true,\"fileName\":\"4 x 12 Cabinet\"}"));
}

TEST_F (NativeBridgeFixture, GetInputDestAnswersTheChoiceIndex)
{
    // Index 0 is the default; 7 and the last choice, 11, read back as set.
    EXPECT_EQ (bridge.getInputDest(), juce::var (0));
    for (const auto index : { 7, 11 })
    {
        bridge.setInputDest (args ({ index }));
        EXPECT_EQ (bridge.getInputDest(), juce::var (index));
    }
}

// What the editor's timer pushes when the patch or the cabinet changed without the page's doing.
TEST_F (NativeBridgeFixture, APatchOrCabinetReplacedBehindThePageReachesItOnce)
{
    // A session saved elsewhere: a cable from Node4 to Node8, the guitar into Node3, no cabinet.
    juce::MemoryBlock session;
    {
        // A separate processor builds saved state, so this fixture's processor changes only when a
        // case restores it.
        TubolixAudioProcessor other;
        other.getRouting().setConnection (3, 7, true);
        // 3/11 is the normalised value of index 3 among the twelve choices 0–11.
        other.getParameters().getParameter (Parameters::inputDest.id)->setValueNotifyingHost (3.0f / 11.0f);
        other.getCabinet().clearImpulseResponse();
        other.getStateInformation (session);
    }
    // One whose response file has gone, with no copy to stand in: no cabinet plays.
    juce::MemoryBlock cabinetGone;
    {
        TubolixAudioProcessor other;
        other.getParameters().getParameter (Parameters::inputDest.id)->setValueNotifyingHost (1.0f);
        other.getStateInformation (cabinetGone);
        // The saved state is XML wrapped by copyXmlToBinary. Editing its IRLoader element points
        // the cabinet at a file that doesn't exist, with no built-in to fall back to.
        auto document = juce::AudioProcessor::getXmlFromBinary (cabinetGone.getData(), (int) cabinetGone.getSize());
        auto* irLoader = document->getChildByName ("IRLoader");
        irLoader->removeAttribute ("builtIn");
        irLoader->setAttribute ("filePath", "/nonexistent/tubolix/cab.wav");
        irLoader->setAttribute ("fileName", "cab.wav");
        juce::AudioProcessor::copyXmlToBinary (*document, cabinetGone);
    }

    const struct
    {
        const char* what;
        std::function<void()> change;
        juce::StringArray scripts;
    } cases[] = {
        { "a host restores a state",
          [&] { processor.setStateInformation (session.getData(), (int) session.getSize()); },
          { "if (typeof window.updatePatchbay === 'function') { window.updatePatchbay([[3,7]], 3); }",
            "if (typeof window.updateIRStatus === 'function') { window.updateIRStatus(false, ''); }" } },
        { "a factory preset replaces the patch",
          [&] { processor.getPresets().applyFactoryPreset (5); },
          { "if (typeof window.updatePatchbay === 'function') { window.updatePatchbay([[2,5],[4,7]], 0); }",
            currentPreset (R"({"name":"Node Chaos","kind":"factory","index":5,"modified":false})") } },
        { "the page loads a factory preset",
          [&] { bridge.loadPreset (args ({ 6 })); },
          { "if (typeof window.updatePatchbay === 'function') { window.updatePatchbay([], 2); }",
            currentPreset (R"({"name":"Plexi-like","kind":"factory","index":6,"modified":false})") } },
        { "a host automates the input destination",
          [&] { setPlain (Parameters::inputDest, 11.0f); },
          { "if (typeof window.updatePatchbay === 'function') { window.updatePatchbay([], 11); }",
            currentPreset (R"({"name":"Plexi-like","kind":"factory","index":6,"modified":true})") } },
        { "the cabinet comes back without the page",
          [&] { processor.getCabinet().loadDefaultImpulseResponse(); },
          { "if (typeof window.updateIRStatus === 'function') { window.updateIRStatus(true, '4 x 12 Cabinet'); }" } },
        { "a host restores a state whose response cannot come back",
          [&] { processor.setStateInformation (cabinetGone.getData(), (int) cabinetGone.getSize()); },
          { "if (typeof window.updateIRStatus === 'function') { window.updateIRStatus(false, ''); }",
            currentPreset (R"({"name":"\u2014","kind":"none","index":-1,"modified":false})") } },
    };

    // A fresh bridge has nothing to report: it answers false and pushes no script.
    EXPECT_FALSE (bridge.pushStateChanges());
    EXPECT_TRUE (pushed.isEmpty()) << pushed.joinIntoString ("\n");

    // Cases run in order on the same processor, so each pushes only its difference from the one
    // before. After the page loads preset 6 (no cables, input 2), automating input 11 marks that
    // preset modified. The last restore, whose cables and input already match, pushes no patchbay,
    // only the cabinet and the preset.
    for (const auto& c : cases)
    {
        c.change();
        pushed.clear();
        // The editor's timer keeps its pace by whether anything went out.
        EXPECT_TRUE (bridge.pushStateChanges()) << c.what;
        EXPECT_EQ (pushed, c.scripts) << c.what;

        pushed.clear();
        // A second call with nothing new answers false and sends nothing, so each change reaches
        // the page once.
        EXPECT_FALSE (bridge.pushStateChanges()) << c.what;
        EXPECT_TRUE (pushed.isEmpty()) << c.what << ": pushed again";
    }
}

TEST_F (NativeBridgeFixture, ThePagesOwnChangesAreNotEchoedBack)
{
    // Routing, input destination, clearing and reloading the cabinet all come from the page, so
    // the next push has none of them to send.
    bridge.setRouting (args ({ 2, 4, true }));
    bridge.setInputDest (args ({ 5 }));
    bridge.clearIR();
    bridge.loadDefaultIR();
    pushed.clear();

    bridge.pushStateChanges();
    EXPECT_TRUE (pushed.isEmpty()) << pushed.joinIntoString ("\n");
}

TEST_F (NativeBridgeFixture, MidiLearnBindsTheNextControllerAndThePageHearsOfItOnce)
{
    EXPECT_EQ (bridge.getMidiBindings(), juce::var ("{\"learning\":null,\"bindings\":{}}"));
    // The parameter named by its id becomes the one learning, which the bindings JSON then shows.
    EXPECT_EQ (bridge.startMidiLearn (args ({ "master_volume" })), juce::var (true));
    EXPECT_EQ (bridge.getMidiBindings(), juce::var ("{\"learning\":\"master_volume\",\"bindings\":{}}"));
    bridge.pushStateChanges();
    EXPECT_TRUE (pushed.isEmpty()) << "the page asked for the learning itself";

    // A controller arrives on the audio thread.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (24, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // Controller 7 on channel 2 with value 0, at sample 3: it binds to the learning parameter and
    // also sets it, which is why master volume reads 0 below.
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 0), 3);
    processor.processBlock (buffer, midi);

    bridge.pushStateChanges();
    // Two pushes yield one script, so the binding change reaches the page once.
    bridge.pushStateChanges();
    EXPECT_EQ (pushed, juce::StringArray ({ "if (typeof window.onMidiBindingsChanged === 'function') { "
                                            "window.onMidiBindingsChanged({\"learning\":null,\"bindings\":"
                                            "{\"master_volume\":7}}); }" }));
    EXPECT_FLOAT_EQ (plain (Parameters::masterVolume), 0.0f) << "the learning controller moved it";

    EXPECT_EQ (bridge.clearMidiBinding (args ({ "master_volume" })), juce::var (true));
    EXPECT_EQ (bridge.getMidiBindings(), juce::var ("{\"learning\":null,\"bindings\":{}}"));
    bridge.startMidiLearn (args ({ "bass" }));
    EXPECT_EQ (bridge.cancelMidiLearn(), juce::var (true));
    EXPECT_EQ (processor.getMidiBindings().learningParameter(), MidiBindings::kNone);

    // Refused arguments: none, an unknown id, a number instead of an id, and a void. Each answers
    // false, and learning stays off.
    for (const auto& refused : { args ({}), args ({ "no_such" }), args ({ 3 }), args ({ juce::var() }) })
    {
        EXPECT_EQ (bridge.startMidiLearn (refused), juce::var (false));
        EXPECT_EQ (bridge.clearMidiBinding (refused), juce::var (false));
    }
    EXPECT_EQ (processor.getMidiBindings().learningParameter(), MidiBindings::kNone);
}

TEST_F (NativeBridgeFixture, AMidiProgramChangeReachesThePageWithItsName)
{
    processor.prepareToPlay (48000.0, 64);
    processor.getParameters().getParameter ("bypass")->setValueNotifyingHost (1.0f); // switches at once
    juce::AudioBuffer<float> buffer (24, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // Program change 5 on channel 1 selects factory preset 5; the pushes then carry its patch and
    // its name.
    midi.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    processor.processBlock (buffer, midi);

    bridge.pushStateChanges();
    ASSERT_EQ (pushed.size(), 2);
    // The patch goes out before the program-change notice.
    EXPECT_TRUE (pushed[0].contains ("updatePatchbay([[2,5],[4,7]], 0)")) << pushed[0];
    EXPECT_EQ (pushed[1], "if (typeof window.onMidiProgramChange === 'function') { "
                          "window.onMidiProgramChange(5, 'Node Chaos'); }");
}

TEST_F (DialogFixture, SavingNamesTheFileAndTellsThePage)
{
    // The saved file always ends in .tbxpreset: another extension such as .2 is replaced, one
    // differing only in case is kept, and the shown name drops it and escapes a single quote for
    // the script's quoted string.
    const struct
    {
        const char* typed;
        const char* written;
        const char* shown;
    } cases[] = {
        { "Lead", "Lead.tbxpreset", "Lead" },
        { "Lead take.2", "Lead take.tbxpreset", "Lead take" },
        { "LEAD.TBXPRESET", "LEAD.TBXPRESET", "LEAD" },
        { "Mike's Lead.tbxpreset", "Mike's Lead.tbxpreset", "Mike\\'s Lead" },
    };

    for (const auto& c : cases)
    {
        pushed.clear();
        LogCapture log;
        bridge.savePresetChosen (folder.getChildFile (c.typed));

        const auto written = folder.getChildFile (c.written);
        EXPECT_TRUE (written.existsAsFile()) << c.typed;
        EXPECT_TRUE (log.mentions (written.getFullPathName())) << log.lines.joinIntoString (" | ");
        EXPECT_EQ (pushed, juce::StringArray ("if (typeof window.onPresetSaved === 'function') { "
                                              "window.onPresetSaved('"
                                              + juce::String (c.shown) + "'); }"));
    }
}

TEST_F (DialogFixture, SavingOverAPresetReplacesItAndAFailedSaveSaysSo)
{
    const auto preset = folder.getChildFile ("Lead.tbxpreset");
    ASSERT_TRUE (preset.replaceWithText ("old"));
    // Saving over an existing file replaces its contents with the preset's XML.
    bridge.savePresetChosen (preset);
    EXPECT_TRUE (preset.loadFileAsString().contains ("<Parameters"));

    pushed.clear();
    LogCapture log;
    // A folder that doesn't exist makes the save fail: a log line says so, and the page hears
    // nothing.
    bridge.savePresetChosen (folder.getChildFile ("missing folder").getChildFile ("Lead"));
    EXPECT_TRUE (log.mentions ("fail")) << log.lines.joinIntoString (" | ");
    EXPECT_TRUE (pushed.isEmpty());
}

TEST_F (DialogFixture, ASavedPresetLoadsBackAndTellsThePage)
{
    setPlain (Parameters::preampGain, 7.7f);
    processor.getRouting().setConnection (10, 3, true);
    // With no extension typed, the save adds .tbxpreset, giving the file loaded below.
    bridge.savePresetChosen (folder.getChildFile ("Mike's Lead"));

    setPlain (Parameters::preampGain, 1.0f);
    processor.getRouting().clearConnections();
    pushed.clear();
    LogCapture log;
    const auto preset = folder.getChildFile ("Mike's Lead.tbxpreset");
    // Loading brings back the saved gain and cable after both were changed, and tells the page at
    // once by name.
    bridge.loadPresetChosen (preset);

    EXPECT_NEAR (plain (Parameters::preampGain), 7.7f, 1.0e-4f);
    EXPECT_EQ (bridge.getRoutingState(), juce::var ("[[10,3]]"));
    EXPECT_TRUE (log.mentions (preset.getFullPathName())) << log.lines.joinIntoString (" | ");
    EXPECT_EQ (pushed, juce::StringArray ("if (typeof window.onPresetLoaded === 'function') { "
                                          "window.onPresetLoaded('Mike\\'s Lead'); }"));

    // the file replaced the patch and became what plays, which the page hears on the next tick
    pushed.clear();
    // A loaded file counts as a change made outside the page, so the next push sends the patch and
    // the current preset as a user preset.
    bridge.pushStateChanges();
    ASSERT_EQ (pushed.size(), 2) << pushed.joinIntoString (" | ");
    EXPECT_EQ (pushed[0], "if (typeof window.updatePatchbay === 'function') { "
                          "window.updatePatchbay([[10,3]], 0); }");
    EXPECT_TRUE (pushed[1].contains ("window.updateCurrentPreset({\"name\":\"Mike's Lead\",\"kind\":\"user\""))
        << pushed[1];
}

TEST_F (DialogFixture, LoadingWhatIsNoPresetChangesNothing)
{
    const auto notXml = folder.getChildFile ("broken.tbxpreset");
    ASSERT_TRUE (notXml.replaceWithText ("not a preset"));
    const auto wrongRoot = folder.getChildFile ("other.tbxpreset");
    ASSERT_TRUE (wrongRoot.replaceWithText ("<Other/>"));
    setPlain (Parameters::preampGain, 3.3f);

    const struct
    {
        juce::File chosen;
        bool failureLogged;
    } cases[] = {
        { notXml, true },
        { wrongRoot, true },
        { juce::File(), false },                              // cancelled
        { folder, false },                                    // a folder
        { folder.getChildFile ("missing.tbxpreset"), false }, // gone since it was chosen
    };

    // Unreadable text and XML with the wrong root element log a failure; a cancelled dialog, a
    // folder or a vanished file return quietly. In every case nothing is pushed, and the gain
    // stays at 3.3.
    for (const auto& c : cases)
    {
        LogCapture log;
        bridge.loadPresetChosen (c.chosen);
        if (c.failureLogged)
            EXPECT_TRUE (log.mentions ("fail")) << c.chosen.getFullPathName();
        else
            EXPECT_TRUE (log.lines.isEmpty()) << c.chosen.getFullPathName();
    }

    EXPECT_TRUE (pushed.isEmpty());
    EXPECT_FLOAT_EQ (plain (Parameters::preampGain), 3.3f);
}

TEST_F (DialogFixture, AChosenImpulseResponseLoadsAndTheNameReachesThePageIntact)
{
    const auto file = folder.getChildFile (juce::String::fromUTF8 ("Mike's R\xc3\xa4um.wav"));
    ASSERT_TRUE (
        file.replaceWithData (CabinetImpulseResponse::getBuiltInData(), CabinetImpulseResponse::getBuiltInSize()));
    LogCapture log;
    bridge.impulseResponseChosen (file);

    EXPECT_TRUE (processor.getCabinet().isLoaded());
    EXPECT_EQ (processor.getCabinet().getStatus().filePath, file.getFullPathName());
    EXPECT_EQ (pushed, juce::StringArray ("if (typeof window.updateIRStatus === 'function') { "
                                          "window.updateIRStatus(true, 'Mike\\'s R\\u00e4um.wav'); }"));
    EXPECT_TRUE (log.mentions (file.getFullPathName())) << log.lines.joinIntoString (" | ");
}

TEST_F (DialogFixture, CancellingOrChoosingAFolderLeavesTheImpulseResponse)
{
    // A default File (cancelled), a folder and a missing file are all ignored without a log line.
    for (const auto& chosen : { juce::File(), folder, folder.getChildFile ("missing.wav") })
    {
        LogCapture log;
        bridge.impulseResponseChosen (chosen);
        EXPECT_TRUE (log.lines.isEmpty());
    }
    EXPECT_TRUE (pushed.isEmpty());
    EXPECT_EQ (bridge.getIRStatus(), juce::var ("{\"loaded\":true,\"fileName\":\"4 x 12 Cabinet\"}"));
}

// A file that holds no audio would play as no cabinet at all under its own name.
TEST_F (DialogFixture, AChosenFileWithoutAudioIsTurnedAwayAndThePageKeepsThePlayingCabinet)
{
    const auto file = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (file.replaceWithText ("these are not samples"));
    LogCapture log;
    bridge.impulseResponseChosen (file);

    // The log holds exactly one line, naming the path; the built-in cabinet keeps playing, and the
    // page hears nothing.
    EXPECT_EQ (log.lines, juce::StringArray ("Failed to load IR file: " + file.getFullPathName()));
    EXPECT_TRUE (pushed.isEmpty());
    EXPECT_EQ (bridge.getIRStatus(), juce::var ("{\"loaded\":true,\"fileName\":\"4 x 12 Cabinet\"}"));
}
} // namespace tubolix::test
