// Makes the README's picture of the editor from the real editor, with the real browser, in a window:
// both panels open, a few cables patched, the guitar cable in LOW and a signal playing, so that the
// meters and the spectrum move. scripts/make-screenshot.sh runs it on a private X server.
//
// Usage: tubolix-editor-screenshot PICTURE.png   (needs an X display; exit status 0 = written)

#include "ScreenCapture.h"
#include "editor/TubolixAudioProcessorEditor.h"
#include "parameters/ParameterTable.h"
#include "plugin/TubolixPlugin.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <numbers>
#include <set>

namespace tubolix::test
{
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kTickMs = 20;
constexpr int kSamplesPerTick = (int) (kSampleRate * kTickMs / 1000);
constexpr double kTimeLimitSeconds = 45.0;
// The panels animate for 300 ms and the cables, meters and spectrum follow within a few pushes.
constexpr double kSettleSeconds = 2.5;
// The page's content with both panels open (the width of its five columns and its fixed height).
const juce::String kFullLayout = "content: 954x722";

// Keeps the editor's log lines: the page's layout requests show when it is ready and open.
class CapturedLog : public juce::Logger
{
public:
    bool contains (const juce::String& text) const { return lines.joinIntoString ("\n").contains (text); }

private:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
};

// A picked chord, struck twice a second: enough movement for the meters and the spectrum.
class PickedChord
{
public:
    float next()
    {
        static constexpr float kFrequencies[] { 82.4f, 123.5f, 164.8f, 207.7f };
        const auto time = (double) sample++ / kSampleRate;
        const auto envelope = std::exp (-6.0 * std::fmod (time, 0.5));
        auto value = 0.0;
        for (const auto frequency : kFrequencies)
            value += std::sin (2.0 * std::numbers::pi * frequency * time);
        return (float) (0.12 * envelope * value);
    }

private:
    juce::int64 sample = 0;
};

class EditorScreenshot : private juce::Timer
{
public:
    EditorScreenshot (juce::File pictureFile, std::function<void (int)> onFinished)
        : picture (std::move (pictureFile))
        , finished (std::move (onFinished))
    {
        juce::Logger::setCurrentLogger (&log);
        processor.setRateAndBufferSizeDetails (kSampleRate, kSamplesPerTick);
        processor.prepareToPlay (kSampleRate, kSamplesPerTick);

        editor.reset (dynamic_cast<TubolixAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        if (editor == nullptr)
        {
            fail ("the processor made no editor");
            return;
        }
        editor->setTopLeftPosition (0, 0);
        // Xvfb puts the pointer in the middle of its screen, over the page: a hover would show.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 1279.0f, 1023.0f });
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        startedAt = juce::Time::getMillisecondCounterHiRes();
        startTimer (kTickMs);
    }

    ~EditorScreenshot() override
    {
        stopTimer();
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
        juce::Logger::setCurrentLogger (nullptr);
    }

private:
    enum class Stage
    {
        loadingPage,
        openingPanels,
        settling,
    };

    void timerCallback() override
    {
        play();
        if (secondsSince (startedAt) > kTimeLimitSeconds)
            return fail ("the page did not open both panels in time");

        switch (stage)
        {
            case Stage::loadingPage:
                if (log.contains ("Tubolix: Window resize - content: "))
                {
                    editor->getWebView()->evaluateJavascript (
                        "window.expandCenterPanel().then(() => window.expandRightPanel());");
                    stage = Stage::openingPanels;
                }
                break;
            case Stage::openingPanels:
                if (log.contains (kFullLayout))
                {
                    // As a host restores a session: the page draws the patch it is told about.
                    restorePatch();
                    stage = Stage::settling;
                    settlingSince = juce::Time::getMillisecondCounterHiRes();
                }
                break;
            case Stage::settling:
                if (secondsSince (settlingSince) > kSettleSeconds)
                    capture();
                break;
        }
    }

    // A lead sound with the mods and supply moved off their defaults, three cables, the guitar in LOW.
    void restorePatch()
    {
        TubolixPlugin patch;
        const std::pair<const ParameterSpec*, float> settings[] {
            { &Parameters::preampGain, 8.0f },    { &Parameters::bass, 6.0f },
            { &Parameters::middle, 7.0f },        { &Parameters::treble, 6.5f },
            { &Parameters::presence, 5.5f },      { &Parameters::masterVolume, 4.0f },
            { &Parameters::variacVoltage, 2.0f }, { &Parameters::biasAdjust, 62.0f },
            { &Parameters::modGainBoost, 1.0f },  { &Parameters::modInputWarmth, 2.0f },
            { &Parameters::modPlexiMid, 1.0f },   { &Parameters::autogain, 1.0f },
            { &Parameters::inputDest, 2.0f },
        };
        for (const auto& [spec, value] : settings)
        {
            auto* parameter = patch.getParameters().getParameter (spec->id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        for (const auto& [source, destination] : { std::pair { 2, 5 }, { 6, 8 }, { 10, 3 } })
            patch.getRouting().setConnection (source, destination, true);

        juce::MemoryBlock state;
        patch.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    void play()
    {
        const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, kSamplesPerTick);
        buffer.clear();
        for (int i = 0; i < kSamplesPerTick; ++i)
        {
            const auto value = chord.next();
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    void capture()
    {
        const auto bounds = editor->getScreenBounds();
        const auto pixels = captureScreenRegion (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        if (! pixels.has_value())
            return fail ("could not read the screen");

        juce::Image image (juce::Image::RGB, pixels->width, pixels->height, false);
        std::set<std::uint32_t> colours;
        for (int y = 0; y < pixels->height; ++y)
            for (int x = 0; x < pixels->width; ++x)
            {
                const auto argb = pixels->argb[(size_t) (y * pixels->width + x)];
                colours.insert (argb);
                image.setPixelAt (x, y, juce::Colour (argb));
            }
        // A blank browser window is one or two flat colours; the faceplate has thousands.
        if (colours.size() < 200)
            return fail ("the page is not drawn: " + juce::String ((int) colours.size()) + " colours");

        picture.deleteFile();
        juce::FileOutputStream stream (picture);
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            return fail ("cannot write " + picture.getFullPathName());
        std::cerr << "wrote " << picture.getFullPathName() << " (" << pixels->width << " x " << pixels->height << ")"
                  << std::endl;
        finish (0);
    }

    void fail (const juce::String& why)
    {
        std::cerr << "tubolix-editor-screenshot: " << why << std::endl;
        finish (1);
    }

    void finish (int status)
    {
        stopTimer();
        juce::MessageManager::callAsync ([done = finished, status] { done (status); });
    }

    static double secondsSince (double start) { return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0; }

    juce::File picture;
    std::function<void (int)> finished;
    CapturedLog log;
    TubolixPlugin processor;
    std::unique_ptr<TubolixAudioProcessorEditor> editor;
    PickedChord chord;
    Stage stage = Stage::loadingPage;
    double startedAt = 0.0;
    double settlingSince = 0.0;
};

class EditorScreenshotApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "tubolix-editor-screenshot"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        if (arguments.size() != 1)
        {
            std::cerr << "usage: tubolix-editor-screenshot PICTURE.png" << std::endl;
            setApplicationReturnValue (2);
            return quit();
        }
        screenshot =
            std::make_unique<EditorScreenshot> (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]),
                                                [this] (int status)
                                                {
                                                    setApplicationReturnValue (status);
                                                    quit();
                                                });
    }

    void shutdown() override { screenshot.reset(); }

private:
    std::unique_ptr<EditorScreenshot> screenshot;
};
} // namespace
} // namespace tubolix::test

// The program is its own browser helper: JUCE starts a second copy of it with
// --juce-gtkwebkitfork-child, which JUCEApplicationBase::main turns into the browser process.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new tubolix::test::EditorScreenshotApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
