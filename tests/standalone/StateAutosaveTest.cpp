/*
 * Tests the autosave that carries the processor's state into the Standalone's settings file. The
 * fixture builds a PropertiesFile in a unique temporary folder. makeAutosave gives the autosave
 * two callbacks: one that reads the processor's state, returning an empty block once hasProcessor
 * is false, and one that counts each call and writes through writeStateToSettings. restoreFromDisk
 * opens the file anew, decodes the base64 "filterState" value and loads it into a fresh processor,
 * showing what the next start would restore. The tests call storeIfChanged and storeNow directly,
 * with a one-hour interval passed to the autosave.
 */
#include "standalone/StateAutosave.h"

#include "processor/TubolixAudioProcessor.h"

#include <gtest/gtest.h>

namespace tubolix
{
namespace
{
// A processor, the Standalone's settings file in a scratch folder, and an autosave between them.
class StateAutosaveTest : public testing::Test
{
protected:
    StateAutosaveTest()
    {
        options.applicationName = "Tubolix";
        options.filenameSuffix = ".settings";
        // The folder is given as a full path, so the settings file lands in the scratch folder and
        // not in the user's settings location.
        options.folderName = folder.getFullPathName();
        settings = std::make_unique<juce::PropertiesFile> (options);
    }

    // The whole scratch folder is removed, including the settings file written by either test.
    ~StateAutosaveTest() override { folder.deleteRecursively(); }

    // The interval is long enough that only the test's own calls store anything.
    std::unique_ptr<StateAutosave> makeAutosave()
    {
        // Both callbacks capture this, so the autosave must not outlive the fixture. Each test
        // keeps it in a local that is destroyed before the fixture.
        return std::make_unique<StateAutosave> (
            [this]
            {
                juce::MemoryBlock block;
                // With no processor the block stays empty. The second test uses this to check that
                // an empty state is never stored.
                if (hasProcessor)
                    processor.getStateInformation (block);
                return block;
            },
            [this] (const juce::MemoryBlock& state)
            {
                ++stores;
                writeStateToSettings (*settings, state);
            },
            60 * 60 * 1000);
    }

    void set (const char* identifier, float plainValue)
    {
        auto* parameter = processor.getParameters().getParameter (identifier);
        // The plain value is converted to the parameter's 0–1 range before setting it.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    juce::File settingsFile() const { return options.getDefaultFile(); }

    // What the next start restores: the file as JUCE's standalone wrapper reads it, into a fresh
    // processor.
    std::unique_ptr<TubolixAudioProcessor> restoreFromDisk() const
    {
        // A separate PropertiesFile with the same options rereads the file from disk, rather than
        // reusing the in-memory settings object.
        juce::PropertiesFile reread (options);
        juce::MemoryBlock block;
        // Returns null when the key is missing, when it is not valid base64, or when it decodes to
        // nothing.
        if (! block.fromBase64Encoding (reread.getValue ("filterState")) || block.isEmpty())
            return nullptr;
        auto restored = std::make_unique<TubolixAudioProcessor>();
        restored->setStateInformation (block.getData(), (int) block.getSize());
        return restored;
    }

    static float valueOf (TubolixAudioProcessor& target, const char* identifier)
    {
        return target.getParameters().getRawParameterValue (identifier)->load();
    }

    // The Uuid gives each run its own folder name.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tubolix-autosave-test-" + juce::Uuid().toString());
    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> settings;
    TubolixAudioProcessor processor;
    bool hasProcessor = true;
    int stores = 0;
};

TEST_F (StateAutosaveTest, StoresEachChangeOnceAndTheNextStartRestoresIt)
{
    ASSERT_TRUE (folder.createDirectory());
    auto autosave = makeAutosave();

    // The state present at construction counts as already stored, so nothing is written and the
    // file is not created.
    EXPECT_FALSE (autosave->storeIfChanged()) << "the state it started from counts as stored";
    EXPECT_FALSE (settingsFile().exists());

    set ("preamp_gain", 8.5f);
    EXPECT_TRUE (autosave->storeIfChanged());
    EXPECT_FALSE (autosave->storeIfChanged()) << "an unchanged state is not written again";
    // The changed state was written once, even though storeIfChanged was called twice.
    EXPECT_EQ (stores, 1);
    auto restored = restoreFromDisk();
    ASSERT_NE (restored, nullptr);
    EXPECT_FLOAT_EQ (valueOf (*restored, "preamp_gain"), 8.5f);

    // A routing connection alone must count as a change to the state.
    processor.getRouting().setConnection (3, 7, true);
    EXPECT_TRUE (autosave->storeIfChanged()) << "a cable is a change as much as a parameter";
    restored = restoreFromDisk();
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->getRouting().isConnected (3, 7));
    EXPECT_FLOAT_EQ (valueOf (*restored, "preamp_gain"), 8.5f);

    set ("preamp_gain", 5.0f);
    processor.getRouting().setConnection (3, 7, false);
    // Both changes are undone. The state now differs from the last one stored, though it matches
    // the starting state, so it must be written.
    EXPECT_TRUE (autosave->storeIfChanged()) << "going back to the first state is a change too";
    restored = restoreFromDisk();
    ASSERT_NE (restored, nullptr);
    EXPECT_FLOAT_EQ (valueOf (*restored, "preamp_gain"), 5.0f);
    EXPECT_FALSE (restored->getRouting().isConnected (3, 7));
}

TEST_F (StateAutosaveTest, StoresAtTheEndOfASessionChangedOrNotButNeverAnEmptyState)
{
    ASSERT_TRUE (folder.createDirectory());
    auto autosave = makeAutosave();

    // storeNow writes even though nothing changed since construction.
    autosave->storeNow();
    EXPECT_EQ (stores, 1);
    auto restored = restoreFromDisk();
    ASSERT_NE (restored, nullptr);
    // 3.0 is the master volume in the state the autosave started from.
    EXPECT_FLOAT_EQ (valueOf (*restored, "master_volume"), 3.0f);

    set ("master_volume", 7.0f);
    hasProcessor = false; // the window's "reset to default" replaces the processor
    // Once the getter returns an empty block, storeIfChanged reports no store.
    EXPECT_FALSE (autosave->storeIfChanged());
    autosave->storeNow();
    // storeNow also skips the empty state, so the store count stays at one and the file keeps its
    // earlier contents.
    EXPECT_EQ (stores, 1);
    restored = restoreFromDisk();
    ASSERT_NE (restored, nullptr);
    EXPECT_FLOAT_EQ (valueOf (*restored, "master_volume"), 3.0f) << "the stored state stays as it was";
}
} // namespace
} // namespace tubolix
