/*
 * Checks that the host's programs are the seven factory presets: their names and index range, that
 * choosing a program plays what loading that preset entry plays, that loading a preset reports a
 * program change to listeners, and that program calls around a state restore never alter the
 * restored sound. Sound takes every host parameter value plus the routing cables, so two
 * processors compare with one equality. ProgramChanges counts only the change notifications that
 * are flagged as program changes.
 */
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
namespace id = Parameters;

// Everything a program sets, and more: every parameter's value and the cables.
struct Sound
{
    // Values are normalised and kept in the order hostParametersOf gives, so equal sounds must
    // match parameter by parameter.
    std::vector<float> values;
    std::vector<std::pair<int, int>> cables;
    // Defaulted equality compares both vectors element by element, so the cables must also come in
    // the same order.
    bool operator== (const Sound&) const = default;
};

Sound soundOf (TubolixAudioProcessor& processor)
{
    Sound sound;
    for (auto* parameter : hostParametersOf (processor))
        sound.values.push_back (parameter->getValue());
    sound.cables = cablesOf (processor);
    return sound;
}

// Parameter notifications are ignored; only audioProcessorChanged calls with programChanged set
// are counted.
struct ProgramChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }
    int programChanges = 0;
};
} // namespace

TEST (HostPrograms, TheSevenFactoryPresetsAreTheProgramsByName)
{
    TubolixAudioProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 7);
    const juce::StringArray names { "Factory Init",     "Crunch Classic", "High Gain Lead", "Brown Sound",
                                    "Feedback Madness", "Node Chaos",     "Plexi-like" };
    for (int program = 0; program < 7; ++program)
        EXPECT_EQ (processor.getProgramName (program), names[program]);
    // Indices outside 0 to 6 name no program and answer an empty string.
    EXPECT_EQ (processor.getProgramName (7), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    // A new processor is on program 0, Factory Init.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (HostPrograms, ChoosingAProgramPlaysExactlyWhatThePageChoosingThePresetPlays)
{
    // Starts at 1 because choosing program 0 on a new processor is choosing the current program
    // again, which changes nothing.
    for (int program = 1; program < 7; ++program)
    {
        TubolixAudioProcessor fromHost;
        TubolixAudioProcessor fromPage;
        // Both processors start from the same edited state, an input destination and one cable, so
        // whatever the program or preset keeps or replaces shows up alike in both.
        for (auto* processor : { &fromHost, &fromPage })
        {
            setPlain (*processor, id::inputDest, 7.0f);
            processor->getRouting().setConnection (10, 1, true);
        }

        fromHost.setCurrentProgram (program);
        // loadEntry answers a result whose done flag must be set.
        ASSERT_TRUE (fromPage.getPresets().loadEntry (program).done);

        EXPECT_EQ (soundOf (fromHost), soundOf (fromPage)) << program;
        EXPECT_EQ (fromHost.getCurrentProgram(), program);
        EXPECT_EQ (fromHost.getPresets().getCurrent().getName(), fromHost.getProgramName (program));
        // Straight after the choice, the current preset has the program's name and is not marked
        // modified.
        EXPECT_FALSE (fromHost.getPresets().getCurrent().isModified());
    }
}

TEST (HostPrograms, ThePageChoosingAFactoryPresetMovesTheHostsProgram)
{
    TubolixAudioProcessor processor;
    ProgramChanges host;
    processor.addListener (&host);
    // The listener is removed again before host goes out of scope, because host is destroyed
    // before the processor.
    processor.getPresets().loadEntry (5);
    processor.removeListener (&host);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    // At least one, because a preset load may notify more than once.
    EXPECT_GE (host.programChanges, 1);
}

TEST (HostPrograms, SelectingTheCurrentProgramAgainChangesNothing)
{
    TubolixAudioProcessor processor;
    processor.setCurrentProgram (3);
    setPlain (processor, id::bass, 9.0f);
    // Choosing program 3 again keeps the bass edit and the modified mark.
    processor.setCurrentProgram (3);
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 9.0f);
    EXPECT_TRUE (processor.getPresets().getCurrent().isModified());

    // Indices 7 and -1 are ignored: the edit stays and the program stays at 3.
    processor.setCurrentProgram (7); // beyond the programs
    processor.setCurrentProgram (-1);
    EXPECT_FLOAT_EQ (plainValue (processor, id::bass), 9.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
}

// Hosts call program selection while they load a session, before or after the state, with the
// program they last heard of or the first one. The restored sound is what plays, whatever comes.
TEST (HostPrograms, ARestoredStatePlaysAsSavedWhateverProgramCallComesWithIt)
{
    struct Session
    {
        const char* what;
        std::function<void (TubolixAudioProcessor&)> make;
    };
    // Three sessions to save: an edited factory preset with an added cable, a preset document
    // loaded after program 6, and plain edits on the default program.
    const Session sessions[] {
        { "a factory preset, changed",
          [] (auto& p)
          {
              p.setCurrentProgram (2);
              setPlain (p, id::treble, 1.0f);
              p.getRouting().setConnection (4, 9, true);
          } },
        { "a preset file",
          [] (auto& p)
          {
              p.setCurrentProgram (6);
              p.getPresets().getLibrary().rescan();
              setPlain (p, id::preampGain, 10.0f);
              p.getPresets().loadPresetDocument (*juce::parseXML ("<Parameters><PARAM id=\"bass\" value=\"1\"/>"
                                                                  "<Routing/></Parameters>"));
          } },
        { "no preset at all", [] (auto& p) { setPlain (p, id::middle, 0.5f); } },
    };
    using Call = std::function<void (TubolixAudioProcessor&, int savedProgram)>;
    // Each call may run before the restore, after it, or both; an empty std::function is skipped
    // by the bool tests below.
    const struct
    {
        const char* what;
        Call before;
        Call after;
    } calls[] {
        { "the saved program after", {}, [] (auto& p, int saved) { p.setCurrentProgram (saved); } },
        { "the first program before", [] (auto& p, int) { p.setCurrentProgram (0); }, {} },
        { "another program before, the saved one after",
          [] (auto& p, int saved) { p.setCurrentProgram ((saved + 3) % 7); },
          [] (auto& p, int saved) { p.setCurrentProgram (saved); } },
        { "the current program after, asked of the processor",
          {},
          [] (auto& p, int) { p.setCurrentProgram (p.getCurrentProgram()); } },
    };

    for (const auto& session : sessions)
    {
        TubolixAudioProcessor original;
        session.make (original);
        const auto saved = stateOf (original);
        // Read after make, so it is whatever program the session ended on, for example 2 in the
        // first session.
        const auto savedProgram = original.getCurrentProgram();

        for (const auto& call : calls)
        {
            TubolixAudioProcessor restored;
            // Starting on program 4 makes a restore that only keeps the restored processor's own
            // program show as a mismatch.
            restored.setCurrentProgram (4); // a session that played something else before
            if (call.before)
                call.before (restored, savedProgram);
            ASSERT_TRUE (restore (restored, saved));
            if (call.after)
                call.after (restored, savedProgram);

            // Three checks: the same sound, the same saved state again, and the saved program
            // reported to the host.
            EXPECT_EQ (soundOf (restored), soundOf (original)) << session.what << ", " << call.what;
            EXPECT_EQ (stateOf (restored), saved) << session.what << ", " << call.what;
            EXPECT_EQ (restored.getCurrentProgram(), savedProgram) << session.what << ", " << call.what;
        }
    }
}
} // namespace tubolix::test
