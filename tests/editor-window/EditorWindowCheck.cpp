// Opens the real editor in a window, with the real browser on the embedded page, and drives it the
// way a user's session does: the page loads and asks for its layout, controls move parameters,
// native calls reach the processor, pushed scripts reach the page. Ends with a screenshot.
//
// Usage: tubolix-editor-window-check SCREENSHOT.png   (needs an X display; exit status 0 = passed)

#include "ScreenCapture.h"
#include "WindowMapping.h"
#include "editor/PageScripts.h"
#include "editor/TubolixAudioProcessorEditor.h"
#include "parameters/ParameterTable.h"
#include "plugin/TubolixPlugin.h"
#include "processor/TubolixAudioProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <set>

namespace tubolix::test
{
namespace
{
constexpr int kPollIntervalMs = 50;
constexpr double kTimeLimitSeconds = 45.0;
constexpr double kSettleSeconds = 1.0;
// Long enough for a feed that ought to be quiet to have sent something on thirty ticks.
constexpr double kQuietSeconds = 1.0;

// Echoes the program's log to stderr and keeps it for the checks.
class CapturedLog : public juce::Logger
{
public:
    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override
    {
        lines.add (message);
        std::cerr << message << std::endl;
    }
};

// What the checks read from the page, gathered by one script. In JUCE 8.0.6 on Linux the browser
// process answers every evaluated script, while the editor only queues callbacks for the scripts
// that asked for one, so an answer may reach the callback of a later request (the editor's meter
// pushes run all the time). The snapshot therefore carries a marker, any callback may deliver it,
// and a new request is always queued so that a late snapshot finds a callback waiting.
class PageWatcher
{
public:
    explicit PageWatcher (juce::WebBrowserComponent& browser)
    {
        state->browser = &browser;
        request (state);
    }

    ~PageWatcher() { state->browser = nullptr; }

    // The page's latest snapshot as an object; void until the first one arrives.
    const juce::var& latest() const { return state->snapshot; }

private:
    struct State
    {
        juce::WebBrowserComponent* browser = nullptr;
        juce::var snapshot;
    };

    static constexpr auto kSnapshotScript = R"((function () {
        const probes = (window.__tubolixProbes = window.__tubolixProbes || {});
        import('./js/juce/index.js').then((juce) => {
            probes.treble = juce.getSliderState('treble').getNormalisedValue();
        });
        const element = (id) => document.getElementById(id);
        // ASCII only: JUCE's Linux browser process garbles any other character on its way back.
        const ascii = (text) => text.replace(/[^\x20-\x7e]/g,
            (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
        return ascii(JSON.stringify({
            tubolixSnapshot: true,
            irLabel: element('ir-filename')?.textContent ?? null,
            cables: [...document.querySelectorAll('#cable-layer path.cable')]
                .map((cable) => cable.dataset.source + '>' + cable.dataset.target),
            title: document.title,
            characterSet: document.characterSet,
            initialisation: window.__JUCE__?.initialisationData ?? null,
            inputMeter: (() => {
                const canvas = element('input-meter');
                if (! canvas) return null;
                // the bar's drawn height as a share of the meter, from the pixels lit from the bottom up
                const { width, height } = canvas;
                const pixels = canvas.getContext('2d').getImageData(width >> 1, 0, 1, height).data;
                let lit = 0;
                while (lit < height && Math.max(...pixels.slice((height - 1 - lit) * 4, (height - lit) * 4 - 1)) > 60)
                    ++lit;
                return { percent: 100 * lit / height, rowPercent: 100 / height };
            })(),
            probes,
        }));
    })())";

    static void request (std::shared_ptr<State> state)
    {
        state->browser->evaluateJavascript (kSnapshotScript,
                                            [state] (juce::WebBrowserComponent::EvaluationResult result)
                                            {
                                                if (const auto* value = result.getResult())
                                                {
                                                    const auto parsed = juce::JSON::parse (value->toString());
                                                    if ((bool) parsed.getProperty ("tubolixSnapshot", false))
                                                        state->snapshot = parsed;
                                                }
                                                if (state->browser != nullptr)
                                                    request (state);
                                            });
    }

    std::shared_ptr<State> state = std::make_shared<State>();
};

// Counts, in the snapshot's probes, how often the editor calls the page's meter function.
constexpr auto kCountUpdatesScript = R"((function () {
    const probes = (window.__tubolixProbes = window.__tubolixProbes || {});
    for (const [name, count] of [['updateMeters', 'meterUpdates']]) {
        const shown = window[name];
        probes[count] = 0;
        window[name] = (...values) => { probes[count] += 1; return shown(...values); };
    }
})();)";

// A script that runs the given body with the page's own instance of JUCE's frontend library.
juce::String withFrontendLibrary (const juce::String& body)
{
    return "import('./js/juce/index.js').then((juce) => { " + body + " }); undefined;";
}

class EditorWindowCheck : private juce::Timer
{
public:
    EditorWindowCheck (juce::File screenshotFile, std::function<void (int)> onFinished)
        : screenshot (std::move (screenshotFile))
        , finished (std::move (onFinished))
    {
        juce::Logger::setCurrentLogger (&log);
        processor.setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
        processor.prepareToPlay (kSampleRate, kBlockSize);
        openEditor();
    }

    ~EditorWindowCheck() override
    {
        stopTimer();
        watcher.reset();
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
        juce::Logger::setCurrentLogger (nullptr);
    }

private:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;

    using Step = std::function<bool()>; // true once the step is complete

    // On screen the way a host shows it: the editor in a native window of its own.
    void openEditor()
    {
        editor.reset (dynamic_cast<TubolixAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        if (editor == nullptr)
            return fail ("the processor to create a TubolixAudioProcessorEditor");
        if (editor->getWebView() != nullptr)
            return fail ("no browser before the editor has a window");
        initialWidth = editor->getWidth();

        editor->setTopLeftPosition (0, 0);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        if (editor->getWebView() == nullptr)
            return fail ("the browser to exist once the editor has a window");
        watcher = std::make_unique<PageWatcher> (*editor->getWebView());

        startedAt = juce::Time::getMillisecondCounterHiRes();
        stepStartedAt = startedAt;
        startTimer (kPollIntervalMs);
    }

    void timerCallback() override
    {
        if (juce::Time::getMillisecondCounterHiRes() - startedAt > kTimeLimitSeconds * 1000.0)
            return fail ("timed out waiting until " + stepNames[(int) stepIndex]);

        if (stepIndex < steps.size() && steps[stepIndex]())
        {
            if (hasFinished)
                return;
            std::cerr << "PASSED: " << stepNames[(int) stepIndex] << std::endl;
            ++stepIndex;
            sentScript = false;
            stepStartedAt = juce::Time::getMillisecondCounterHiRes();
        }

        if (stepIndex == steps.size())
            finish (0);
    }

    // A failed expectation ends the run; the step may carry on harmlessly until it returns.
    void require (bool condition, const juce::String& what)
    {
        if (! condition)
            fail ("expected " + what);
    }

    void fail (const juce::String& why)
    {
        std::cerr << "FAILED: " << why << std::endl;
        finish (1);
    }

    void finish (int status)
    {
        stopTimer();
        if (! hasFinished)
        {
            hasFinished = true;
            juce::MessageManager::callAsync ([done = finished, status] { done (status); });
        }
    }

    // The page's latest snapshot (see PageWatcher); void properties until it arrives.
    const juce::var& page() const { return watcher->latest(); }

    // Evaluates a script once in the current step.
    void sendOnce (const juce::String& script)
    {
        if (sentScript)
            return;
        sentScript = true;
        editor->getWebView()->evaluateJavascript (script);
    }

    double secondsInStep() const { return (juce::Time::getMillisecondCounterHiRes() - stepStartedAt) / 1000.0; }

    juce::RangedAudioParameter& parameter (const char* identifier)
    {
        return *processor.getParameters().getParameter (identifier);
    }

    //==============================================================================
    bool pageHasAskedForItsLayout()
    {
        const auto requests = log.lines.joinIntoString ("\n");
        if (! requests.contains ("Tubolix: Window resize - content: "))
            return false;

        // The request comes from the page's start-up module, which runs only once every module,
        // JUCE's scripts among them, has been served; the content's size needs its style sheets.
        // The last request wins; its resize is applied on a later turn of the message loop.
        juce::String resizeLine;
        for (const auto& line : log.lines)
            if (line.startsWith ("Tubolix: Window resize - content: "))
                resizeLine = line;

        const auto content =
            resizeLine.fromFirstOccurrenceOf ("content: ", false, false).upToFirstOccurrenceOf (",", false, false);
        const auto window = resizeLine.fromFirstOccurrenceOf ("window: ", false, false);
        contentWidth = content.upToFirstOccurrenceOf ("x", false, false).getIntValue();
        contentHeight = content.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        const auto windowWidth = window.upToFirstOccurrenceOf ("x", false, false).getIntValue();
        const auto windowHeight = window.fromFirstOccurrenceOf ("x", false, false).getIntValue();

        if (editor->getWidth() != windowWidth || editor->getHeight() != windowHeight)
            return false;

        require (contentWidth == 554 && contentHeight == 722,
                 "the collapsed faceplate, 554 x 722, laid out by its style sheets: " + resizeLine);
        require (windowHeight == 578,
                 "the collapsed layout at the same height, 578, got " + juce::String (windowHeight));
        require (windowWidth < initialWidth, "a narrower window for the collapsed layout, got " + resizeLine);
        require (windowWidth == (int) (contentWidth * 578 / 722.0),
                 "the content width at the scale 578/722: " + resizeLine);
        require (std::abs (editor->getAspectConstrainer().getFixedAspectRatio() - contentWidth / (double) contentHeight)
                     < 1e-9,
                 "the aspect ratio of the content");
        return true;
    }

    bool pageIsReadAsUtf8()
    {
        const auto characterSet = page()["characterSet"].toString();
        if (characterSet.isEmpty() || page()["irLabel"].isVoid())
            return false;

        require (characterSet == "UTF-8", "the page to be read as UTF-8, not " + characterSet);
        return true;
    }

    bool pageShowsTheImpulseResponseStatus()
    {
        // The label only changes from its default text once the page has the answer of getIRStatus.
        return page()["irLabel"].toString() == processor.getCabinet().getStatus().fileName;
    }

    bool pageKnowsEveryRelayAndFunction()
    {
        const auto& data = page()["initialisation"];
        if (! data.isObject())
            return false;

        // The page looks each relay up by name and kind; the order they are announced in means nothing.
        const auto names = [&data] (const char* key)
        {
            juce::StringArray list;
            if (const auto* array = data[key].getArray())
                for (const auto& name : *array)
                    list.add (name.toString());
            list.sort (false);
            return list;
        };
        const auto sorted = [] (juce::StringArray list)
        {
            list.sort (false);
            return list;
        };

        require (names ("__juce__sliders")
                     == sorted ({ "bass", "middle", "treble", "presence", "preamp_gain", "master_volume", "bias_adjust",
                                  "variac_voltage", "input_trim", "output_trim", "gate_threshold", "gate_release" }),
                 "the twelve slider relays, got " + names ("__juce__sliders").joinIntoString (","));
        require (
            names ("__juce__toggles")
                == sorted ({ "bypass", "autogain", "mod_plexi_mid", "mod_beef", "mod_tight_bass", "spectrum_viz" }),
            "the six toggle relays, got " + names ("__juce__toggles").joinIntoString (","));
        require (names ("__juce__comboBoxes") == sorted ({ "mod_gain_boost", "mod_input_warmth", "oversampling" }),
                 "the three combo box relays, got " + names ("__juce__comboBoxes").joinIntoString (","));

        const auto functions = names ("__juce__functions");
        const auto expected = sorted ({ "clearIR",          "finalizeResize",       "getInputDest",
                                        "getIRStatus",      "getRoutingState",      "getWindowSize",
                                        "loadDefaultIR",    "loadPreset",           "requestWindowResize",
                                        "setInputDest",     "setRouting",           "setWindowSize",
                                        "showLoadIRDialog", "showLoadPresetDialog", "showSavePresetDialog",
                                        "getTunerReading",  "getTunerSettings",     "setMuteWhileTuning",
                                        "setTunerOpen",     "setTunerReference",    "listPresets",
                                        "loadPresetEntry",  "getCurrentPreset",     "savePreset",
                                        "savePresetAs",     "renamePreset",         "deletePreset",
                                        "startMidiLearn",   "cancelMidiLearn",      "clearMidiBinding",
                                        "getMidiBindings" });
        require (functions == expected, "the 31 native functions, got " + functions.joinIntoString (","));
        return true;
    }

    bool pageControlMovesAParameter()
    {
        sendOnce (withFrontendLibrary ("const bass = juce.getSliderState('bass'); bass.sliderDragStarted(); "
                                       "bass.setNormalisedValue(0.8); bass.sliderDragEnded();"));
        return std::abs (parameter (Parameters::bass.id).getValue() - 0.8f) < 1.0e-4f;
    }

    bool parameterChangeReachesThePage()
    {
        if (! sentScript)
        {
            sentScript = true;
            parameter (Parameters::treble.id).setValueNotifyingHost (0.3f);
        }
        const auto& treble = page()["probes"]["treble"];
        return treble.isDouble() && std::abs ((double) treble - 0.3) < 1.0e-4;
    }

    bool nativeFunctionsAnswerThePage()
    {
        sendOnce (withFrontendLibrary (
            "const probes = (window.__tubolixProbes = window.__tubolixProbes || {});"
            "const call = (name, ...args) => juce.getNativeFunction(name)(...args);"
            "call('setRouting', 2, 5, true).then(() => call('getRoutingState'))"
            "  .then((routing) => { probes.routing = routing; });"
            "call('setRouting', 3).then((answer) => { probes.tooFewArguments = answer; });"
            "call('getIRStatus').then((status) => { probes.irStatus = status; });"
            "call('setWindowSize', 554, 722).then((answer) => { probes.setWindowSize = answer; })"
            "  .then(() => call('finalizeResize')).then((answer) => { probes.finalizeResize = answer; })"
            "  .then(() => call('getWindowSize')).then((size) => { probes.windowSize = size; });"));

        const auto& probes = page()["probes"];
        for (const auto* name :
             { "routing", "tooFewArguments", "irStatus", "setWindowSize", "finalizeResize", "windowSize" })
            if (! probes.hasProperty (name))
                return false;

        require (processor.getRouting().isConnected (2, 5), "setRouting(2, 5, true) to connect Node3 to Node6");
        require (probes["routing"].toString() == "[[2,5]]",
                 "getRoutingState to answer [[2,5]], got " + probes["routing"].toString());
        require (probes["tooFewArguments"] == juce::var (false), "setRouting with one argument to answer false");

        const auto status = juce::JSON::parse (probes["irStatus"].toString());
        require ((bool) status.getProperty ("loaded", false) == processor.getCabinet().isLoaded()
                     && status.getProperty ("fileName", {}).toString() == processor.getCabinet().getStatus().fileName,
                 "getIRStatus to answer the processor's status, got " + probes["irStatus"].toString());

        // Unscaled: the content size becomes the window size, within the limits.
        require (probes["setWindowSize"] == juce::var (true) && probes["finalizeResize"] == juce::var (true),
                 "setWindowSize and finalizeResize to answer true");
        require (editor->getWidth() == 554 && editor->getHeight() == 722,
                 "setWindowSize(554, 722) to size the editor 554 x 722, got " + editor->getBounds().toString());
        require (probes["windowSize"].toString()
                     == "{\"width\":554,\"height\":722,\"peerW\":554,\"peerH\":722,\"topW\":554,\"topH\":722}",
                 "getWindowSize to answer the sizes, got " + probes["windowSize"].toString());
        return true;
    }

    // A host restores a session while the editor is open: the page draws its cables and names its cabinet.
    bool aRestoredStateReachesThePage()
    {
        if (! sentScript)
        {
            sentScript = true;
            editor->getWebView()->evaluateJavascript ("window.expandRightPanel();");

            TubolixAudioProcessor saved;
            saved.getRouting().setConnection (3, 7, true);
            saved.getParameters().getParameter (Parameters::inputDest.id)->setValueNotifyingHost (4.0f / 11.0f);
            saved.getCabinet().clearImpulseResponse();
            juce::MemoryBlock state;
            saved.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }

        const auto* cables = page()["cables"].getArray();
        if (cables == nullptr || page()["irLabel"].toString() != "NO CABINET")
            return false;

        juce::StringArray drawn;
        for (const auto& cable : *cables)
            drawn.add (cable.toString());
        return drawn == juce::StringArray ("node-4>node-8", "guitar-signal>node-4");
    }

    bool namesArriveIntact()
    {
        const auto hostileName = juce::String::fromUTF8 ("Mike's \"R\xc3\xa4um\" \xf0\x9f\x8e\xb8 \\ </b> 'x'); "
                                                         "document.title='pwned'; ('");
        sendOnce (PageScripts::updateIRStatus (true, hostileName + ".wav"));
        if (page()["irLabel"].toString() != hostileName)
            return false;

        require (page()["title"].toString() != "pwned", "a file name never to run script in the page");
        editor->getWebView()->evaluateJavascript (PageScripts::updateIRStatus (
            processor.getCabinet().isLoaded(), processor.getCabinet().getStatus().fileName));
        return true;
    }

    bool pushedMetersReachThePage()
    {
        if (! sentScript)
            playLoudSine();
        sendOnce (PageScripts::updateMeters (processor.inputRMS(), processor.outputRMS(), processor.inputPeak(),
                                             processor.outputPeak()));

        const auto expectedPercent = (juce::jlimit (-60.0f, 0.0f, processor.inputRMS()) + 60.0f) / 60.0f * 100.0f;
        const auto& shown = page()["inputMeter"];
        const auto shownPercent = (float) (double) shown["percent"];
        // the bar is drawn in whole pixel rows
        if (std::abs (shownPercent - expectedPercent) > (float) (double) shown["rowPercent"])
            return false;

        require (expectedPercent > 50.0f, "a loud input to light the meter");
        return true;
    }

    int probeCount (const char* name) const
    {
        const auto& count = page()["probes"][name];
        return count.isVoid() ? -1 : (int) count;
    }

    // Nothing plays, so nothing on the page has anything to move.
    bool aStillMeterSendsNothing()
    {
        sendOnce (kCountUpdatesScript);
        // The quiet time counts from when the page starts counting.
        if (probeCount ("meterUpdates") < 0)
            stepStartedAt = juce::Time::getMillisecondCounterHiRes();
        if (probeCount ("meterUpdates") < 0 || secondsInStep() < kQuietSeconds)
            return false;

        require (probeCount ("meterUpdates") == 0,
                 "no meter update while nothing plays, got " + juce::String (probeCount ("meterUpdates")));
        return true;
    }

    bool aMovingMeterReachesThePage()
    {
        if (! sentScript)
        {
            sentScript = true;
            playSine (0.2f);
        }
        return probeCount ("meterUpdates") > 0;
    }

    // The window is unmapped, as a window manager minimises it, and the meters move three times
    // meanwhile, each change far apart enough in time and level for the feed to send it.
    // WebKitGTK answers no page reads while its window is unmapped, so what the page received
    // while hidden is counted once it is back (next step).
    bool aHiddenWindowIsSentNothing()
    {
        // The moving meter's updates have all arrived and been counted.
        if (secondsInStep() < kSettleSeconds)
            return false;
        if (! sentScript)
        {
            sentScript = true;
            updatesBeforeHiding = probeCount ("meterUpdates");
            require (setWindowMapped (editorWindow(), false), "the X server to unmap the editor's window");
            stepStartedAt = juce::Time::getMillisecondCounterHiRes();
        }
        constexpr float kLevels[] = { 0.7f, 0.1f, 0.4f };
        const auto change = juce::jmin (2, (int) (secondsInStep() / kQuietSeconds));
        if (change > levelsPlayedWhileHidden - 1)
        {
            playSine (kLevels[change]);
            levelsPlayedWhileHidden = change + 1;
        }
        return secondsInStep() >= 3.0 * kQuietSeconds;
    }

    // Back on screen, the page gets the levels it missed in one update, the first tick after it
    // shows again; the levels hold still from then on. Had the editor sent the hidden page its
    // three changes, the page would count three.
    bool aShownWindowGetsEverythingOnce()
    {
        if (! sentScript)
        {
            sentScript = true;
            require (setWindowMapped (editorWindow(), true), "the X server to map the editor's window again");
        }
        if (probeCount ("meterUpdates") <= updatesBeforeHiding)
        {
            stepStartedAt = juce::Time::getMillisecondCounterHiRes();
            return false;
        }
        if (secondsInStep() < kQuietSeconds)
            return false;

        require (probeCount ("meterUpdates") == updatesBeforeHiding + 1,
                 "one meter update in all for the time hidden, got "
                     + juce::String (probeCount ("meterUpdates") - updatesBeforeHiding));
        return true;
    }

    unsigned long editorWindow() const
    {
        return (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
    }

    bool screenshotShowsThePage()
    {
        // The page animates its meters and knobs for a moment after the last change.
        if (secondsInStep() < kSettleSeconds)
            return false;

        const auto bounds = editor->getScreenBounds();
        const auto pixels = captureScreenRegion (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        require (pixels.has_value(), "a screenshot of the editor's window");
        if (! pixels.has_value())
            return false;

        juce::Image image (juce::Image::ARGB, pixels->width, pixels->height, false);
        std::set<std::uint32_t> colours;
        for (int y = 0; y < pixels->height; ++y)
            for (int x = 0; x < pixels->width; ++x)
            {
                const auto argb = pixels->argb[(size_t) (y * pixels->width + x)];
                colours.insert (argb);
                image.setPixelAt (x, y, juce::Colour (argb));
            }

        screenshot.deleteFile();
        juce::FileOutputStream stream (screenshot);
        juce::PNGImageFormat png;
        require (stream.openedOk() && png.writeImageToStream (image, stream),
                 "to write " + screenshot.getFullPathName());
        std::cerr << "screenshot: " << screenshot.getFullPathName() << " (" << (int) colours.size() << " colours)"
                  << std::endl;

        // An empty or blank browser window is one or two flat colours; the faceplate has hundreds.
        require (colours.size() > 200,
                 "the page to be drawn, found only " + juce::String ((int) colours.size()) + " colours");
        return true;
    }

    void playLoudSine() { playSine (0.7f); }

    void playSine (float amplitude)
    {
        const auto channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, kBlockSize);
        juce::MidiBuffer midi;
        for (int block = 0, sample = 0; block < 16; ++block)
        {
            buffer.clear();
            for (int i = 0; i < kBlockSize; ++i, ++sample)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, amplitude * std::sin (0.0575f * (float) sample));
            processor.processBlock (buffer, midi);
        }
    }

    //==============================================================================
    juce::File screenshot;
    std::function<void (int)> finished;
    CapturedLog log;
    TubolixPlugin processor;
    std::unique_ptr<TubolixAudioProcessorEditor> editor;
    std::unique_ptr<PageWatcher> watcher;
    int initialWidth = 0;
    int contentWidth = 0;
    int contentHeight = 0;
    bool sentScript = false;
    bool hasFinished = false;
    double startedAt = 0.0;
    double stepStartedAt = 0.0;
    size_t stepIndex = 0;
    int updatesBeforeHiding = -1;
    int levelsPlayedWhileHidden = 0;

    const juce::StringArray stepNames {
        "the page has asked for its collapsed layout and the window follows",
        "the page is read as UTF-8",
        "the page shows the impulse-response status it asked for",
        "the page knows every relay and native function",
        "a control on the page moves its parameter",
        "a parameter change reaches the page",
        "native functions answer the page",
        "a restored state reaches the page's patchbay and cabinet row",
        "names pushed into the page arrive intact",
        "pushed meter levels reach the page",
        "a meter that holds still sends the page nothing",
        "a moving meter reaches the page",
        "a hidden window's page is sent nothing",
        "a window shown again gets everything once",
        "the screenshot shows the page",
    };
    const std::vector<Step> steps {
        [this] { return pageHasAskedForItsLayout(); },
        [this] { return pageIsReadAsUtf8(); },
        [this] { return pageShowsTheImpulseResponseStatus(); },
        [this] { return pageKnowsEveryRelayAndFunction(); },
        [this] { return pageControlMovesAParameter(); },
        [this] { return parameterChangeReachesThePage(); },
        [this] { return nativeFunctionsAnswerThePage(); },
        [this] { return aRestoredStateReachesThePage(); },
        [this] { return namesArriveIntact(); },
        [this] { return pushedMetersReachThePage(); },
        [this] { return aStillMeterSendsNothing(); },
        [this] { return aMovingMeterReachesThePage(); },
        [this] { return aHiddenWindowIsSentNothing(); },
        [this] { return aShownWindowGetsEverythingOnce(); },
        [this] { return screenshotShowsThePage(); },
    };
};

class EditorWindowCheckApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "tubolix-editor-window-check"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        if (arguments.size() != 1)
        {
            std::cerr << "usage: tubolix-editor-window-check SCREENSHOT.png" << std::endl;
            setApplicationReturnValue (2);
            return quit();
        }

        check =
            std::make_unique<EditorWindowCheck> (juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]),
                                                 [this] (int status)
                                                 {
                                                     setApplicationReturnValue (status);
                                                     quit();
                                                 });
    }

    void shutdown() override { check.reset(); }

private:
    std::unique_ptr<EditorWindowCheck> check;
};
} // namespace
} // namespace tubolix::test

// The program is its own browser helper: JUCE starts a second copy of it with
// --juce-gtkwebkitfork-child, which JUCEApplicationBase::main turns into the browser process.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new tubolix::test::EditorWindowCheckApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
