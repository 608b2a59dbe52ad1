/*
 * Hosts the page in a browser component, connects the page's native functions to the bridge and to
 * the window-size handlers, and runs a timer that pushes meter, front-end and state scripts into
 * the page. The browser is created only once the editor has a peer; until then pushScript drops
 * every script. Each tick sends the feeds' scripts and the bridge's state changes, then asks
 * TickPacing for the next interval. When a page finishes loading, or while the editor is out of
 * sight, the feeds are told to resend everything. File dialogs run asynchronously and hand the
 * user's choice to the bridge.
 */
#include "editor/TubolixAudioProcessorEditor.h"

#include "editor/BrowserHelperProcess.h"
#include "editor/EditorResources.h"
#include "editor/WebEngineLibraries.h"
#include "editor/WindowVisibility.h"
#include "processor/TubolixAudioProcessor.h"
#include "state/PresetFiles.h"

namespace tubolix
{
namespace
{
// The limits scale with the initial size: the minimum is half of it (763/2 rounds to 382, 578/2 =
// 289) and the maximum one and a half times it (1144.5 rounds to 1145, 867).
constexpr int kInitialWidth = 763;
constexpr int kInitialHeight = 578;
constexpr int kMinWidth = 382;
constexpr int kMinHeight = 289;
constexpr int kMaxWidth = 1145;
constexpr int kMaxHeight = 867;
constexpr auto kPresetFilePattern = "*.tbxpreset";
// Semicolons separate the patterns the dialog accepts for impulse responses.
constexpr auto kImpulseResponsePatterns = "*.wav;*.aiff;*.aif";

// JUCE's browser helper process runs this very code; there it must end with its parent.
[[maybe_unused]] const bool isBrowserHelperProcess = makeBrowserHelperEndWithItsParent();

// A page served by a development server on this origin may fetch from the resource provider;
// the shipped page never comes from it.
constexpr auto kDevelopmentServerOrigin = "http://localhost:3000";

// Says when a page has finished loading: whatever was pushed before it had set up its functions
// never arrived.
class PageBrowser final : public juce::WebBrowserComponent
{
public:
    PageBrowser (const Options& options, std::function<void()> onPageLoaded)
        : WebBrowserComponent (options)
        , pageLoaded (std::move (onPageLoaded))
    {
    }

    // The URL is ignored, so any finished load, including a reload of the page, calls back.
    void pageFinishedLoading (const juce::String&) override { pageLoaded(); }

private:
    std::function<void()> pageLoaded;
};
} // namespace

TubolixAudioProcessorEditor::TubolixAudioProcessorEditor (TubolixAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit)
    , tubolixProcessor (processorToEdit)
    , bridge (processorToEdit, [this] (const juce::String& script) { pushScript (script); })
    , meterFeed (processorToEdit)
    , frontEndFeed (processorToEdit)
{
    // The timer starts at the busy interval, because the pacing's quiet count begins at zero.
    setSize (kInitialWidth, kInitialHeight);
    aspectConstrainer.setSizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    setResizable (true, true);
    setConstrainer (&aspectConstrainer);
    startTimer (pacing.interval());
}

TubolixAudioProcessorEditor::~TubolixAudioProcessorEditor()
{
    // The timer is stopped first, so no tick can arrive while the rest of the editor is torn down.
    stopTimer();
    // The tuner view goes with the editor: no closed window keeps the output muted.
    tubolixProcessor.setTunerOpen (false);
}

void TubolixAudioProcessorEditor::paint (juce::Graphics&) {}

void TubolixAudioProcessorEditor::resized()
{
    // Before the browser exists there is nothing to lay out; createWebView sets the browser's
    // bounds itself.
    if (webView != nullptr)
        webView->setBounds (getLocalBounds());
}

std::optional<juce::WebBrowserComponent::Resource> TubolixAudioProcessorEditor::getResource (const juce::String& path)
{
    return findEditorResource (path);
}

void TubolixAudioProcessorEditor::timerCallback()
{
    // sendChanges reports whether any script went out, and the pacing turns that into the next
    // interval.
    keepPace (pacing.afterTick (sendChanges()));
}

bool TubolixAudioProcessorEditor::sendChanges()
{
    // Out of sight the page is sent nothing: it would only wake the browser to draw what nobody
    // sees. Once back it is brought up to date in full, and the patch catches up by itself.
    if (! isOnScreen (*this))
    {
        // Everything is marked for resending on each hidden tick, so the first visible tick sends
        // the full state. The hidden tick counts as quiet, so the timer slows while the editor
        // stays out of sight.
        resendEverything();
        return false;
    }

    // The meter feed gives one script per tick, possibly empty. pushScript returns false for empty
    // text, so an idle meter counts as nothing sent.
    auto sent = pushScript (meterFeed.nextTick());
    // The push stands to the left of ||, so it always runs. Written the other way round, every
    // script after the first one sent would be skipped.
    for (const auto& script : frontEndFeed.nextTick())
        sent = pushScript (script) || sent;
    // The bridge's changes are pushed on every visible tick for the same reason: the call comes
    // before || sent.
    return bridge.pushStateChanges() || sent;
}

void TubolixAudioProcessorEditor::keepPace (int intervalMs)
{
    // Restarting a timer resets its countdown, so the timer is restarted only when the interval
    // actually changes.
    if (intervalMs != getTimerInterval())
        startTimer (intervalMs);
}

void TubolixAudioProcessorEditor::resendEverything()
{
    meterFeed.resendEverything();
    frontEndFeed.resendEverything();
}

void TubolixAudioProcessorEditor::pageLoaded()
{
    // Anything pushed before the page defined its functions was lost, so the full state is marked
    // for sending again.
    resendEverything();
    // hurry clears the quiet count, so the next tick comes at the busy interval and delivers the
    // resend quickly.
    keepPace (pacing.hurry());
}

// This runs each time the editor's parent changes. The null check keeps the browser to a single
// creation.
void TubolixAudioProcessorEditor::parentHierarchyChanged()
{
    // The browser is made once the editor has a window of its own. Hosts and JUCE's LV2 helper
    // may build an editor that never gets one, without any display at all, and creating the
    // browser there would take the process down.
    if (webView == nullptr && getPeer() != nullptr)
        createWebView();
}

void TubolixAudioProcessorEditor::createWebView()
{
    // The relays are added inside createWebViewOptions, so they exist before the browser is built.
    // The attachments follow, giving each relay its parameter's current value.
    webView = std::make_unique<PageBrowser> (createWebViewOptions(), [this] { pageLoaded(); });
    // The browser has opened the web engine's libraries in the host's process by now.
    keepWebEngineLibrariesLoaded();
    attachments = std::make_unique<ParameterAttachments> (tubolixProcessor.getParameters(), relays);
    addAndMakeVisible (*webView);
    webView->setBounds (getLocalBounds());
    // Loading starts only after the options, the attachments and the bounds are in place. The page
    // is served from the resource provider's root.
    webView->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
}

juce::WebBrowserComponent::Options TubolixAudioProcessorEditor::createWebViewOptions()
{
    using Arguments = juce::Array<juce::var>;
    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;

    // Every native function calls its completion at once with the handler's answer, so the page
    // receives the result of the call it made. Keeping the page loaded while the browser is hidden
    // means hiding it does not make the page reload.
    const auto options =
        juce::WebBrowserComponent::Options {}
            .withNativeIntegrationEnabled()
            .withKeepPageLoadedWhenBrowserIsHidden()
            .withResourceProvider ([this] (const juce::String& path) { return getResource (path); },
                                   juce::URL (kDevelopmentServerOrigin).getOrigin())
            .withNativeFunction ("requestWindowResize", [this] (const Arguments& arguments, Completion complete)
                                 { complete (requestWindowResize (arguments)); })
            .withNativeFunction ("getWindowSize",
                                 [this] (const Arguments&, Completion complete) { complete (getWindowSize()); })
            .withNativeFunction ("setWindowSize", [this] (const Arguments& arguments, Completion complete)
                                 { complete (setWindowSize (arguments)); })
            .withNativeFunction ("finalizeResize",
                                 [this] (const Arguments&, Completion complete) { complete (finalizeResize()); })
            .withNativeFunction ("setRouting", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.setRouting (arguments)); })
            .withNativeFunction ("setInputDest", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.setInputDest (arguments)); })
            .withNativeFunction ("loadPreset", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.loadPreset (arguments)); })
            .withNativeFunction ("listPresets",
                                 [this] (const Arguments&, Completion complete) { complete (bridge.listPresets()); })
            .withNativeFunction ("loadPresetEntry", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.loadPresetEntry (arguments)); })
            .withNativeFunction ("getCurrentPreset", [this] (const Arguments&, Completion complete)
                                 { complete (bridge.getCurrentPreset()); })
            .withNativeFunction ("savePreset",
                                 [this] (const Arguments&, Completion complete) { complete (bridge.savePreset()); })
            .withNativeFunction ("savePresetAs", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.savePresetAs (arguments)); })
            .withNativeFunction ("renamePreset", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.renamePreset (arguments)); })
            .withNativeFunction ("deletePreset", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.deletePreset (arguments)); })
            .withNativeFunction ("showSavePresetDialog",
                                 [this] (const Arguments&, Completion complete) { complete (showSavePresetDialog()); })
            .withNativeFunction ("showLoadPresetDialog",
                                 [this] (const Arguments&, Completion complete) { complete (showLoadPresetDialog()); })
            .withNativeFunction ("getRoutingState", [this] (const Arguments&, Completion complete)
                                 { complete (bridge.getRoutingState()); })
            .withNativeFunction ("getInputDest",
                                 [this] (const Arguments&, Completion complete) { complete (bridge.getInputDest()); })
            .withNativeFunction ("showLoadIRDialog",
                                 [this] (const Arguments&, Completion complete) { complete (showLoadIRDialog()); })
            .withNativeFunction ("clearIR",
                                 [this] (const Arguments&, Completion complete) { complete (bridge.clearIR()); })
            .withNativeFunction ("loadDefaultIR",
                                 [this] (const Arguments&, Completion complete) { complete (bridge.loadDefaultIR()); })
            .withNativeFunction ("getIRStatus",
                                 [this] (const Arguments&, Completion complete) { complete (bridge.getIRStatus()); })
            .withNativeFunction ("setTunerOpen", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.setTunerOpen (arguments)); })
            .withNativeFunction ("setTunerReference", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.setTunerReference (arguments)); })
            .withNativeFunction ("setMuteWhileTuning", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.setMuteWhileTuning (arguments)); })
            .withNativeFunction ("getTunerSettings", [this] (const Arguments&, Completion complete)
                                 { complete (bridge.getTunerSettings()); })
            .withNativeFunction ("getTunerReading", [this] (const Arguments&, Completion complete)
                                 { complete (frontEndFeed.lastReading()); })
            .withNativeFunction ("startMidiLearn", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.startMidiLearn (arguments)); })
            .withNativeFunction ("cancelMidiLearn", [this] (const Arguments&, Completion complete)
                                 { complete (bridge.cancelMidiLearn()); })
            .withNativeFunction ("clearMidiBinding", [this] (const Arguments& arguments, Completion complete)
                                 { complete (bridge.clearMidiBinding (arguments)); })
            .withNativeFunction ("getMidiBindings", [this] (const Arguments&, Completion complete)
                                 { complete (bridge.getMidiBindings()); });

    // The relays are added last, on top of the options that hold every native function.
    return relays.addTo (options);
}

bool TubolixAudioProcessorEditor::pushScript (const juce::String& script)
{
    // Returns whether a script was evaluated. Having no browser yet and having an empty script
    // both count as nothing sent, which keeps the pacing quiet.
    if (webView == nullptr || script.isEmpty())
        return false;
    webView->evaluateJavascript (script);
    return true;
}

juce::var TubolixAudioProcessorEditor::requestWindowResize (const juce::Array<juce::var>& arguments)
{
    // The plan is worked out from the page's arguments and the editor's current height. Arguments
    // it rejects give false, and then nothing is resized.
    const auto plan = planWindowResize (arguments, getHeight());
    if (! plan.has_value())
        return false;

    // The plan's own description goes to the log before anything changes.
    juce::Logger::writeToLog (plan->describe());

    // The page hears its answer first; the resize follows on a later turn of the message loop,
    // when the editor may already be gone.
    juce::MessageManager::callAsync (
        [editor = juce::Component::SafePointer<TubolixAudioProcessorEditor> (this), plan = *plan]
        {
            // The SafePointer reads as null once the editor has been deleted, so the deferred
            // resize then does nothing.
            if (editor == nullptr)
                return;
            // The ratio is set first, so it already holds when the new size arrives.
            editor->aspectConstrainer.setFixedAspectRatio (plan.content.aspectRatio());
            editor->setSize (plan.windowWidth, plan.windowHeight);
        });
    return true;
}

juce::var TubolixAudioProcessorEditor::getWindowSize() const
{
    const auto* peer = getPeer();
    // Without a peer, the editor's own bounds are reported as the window's.
    const auto windowBounds = peer != nullptr ? peer->getBounds() : getLocalBounds();
    const auto* topLevel = getTopLevelComponent();

    WindowMeasurements measurements;
    measurements.width = getWidth();
    measurements.height = getHeight();
    measurements.peerWidth = windowBounds.getWidth();
    measurements.peerHeight = windowBounds.getHeight();
    // getTopLevelComponent returns the editor itself when it has no parent, so topLevel is never
    // null.
    measurements.topLevelWidth = topLevel->getWidth();
    measurements.topLevelHeight = topLevel->getHeight();
    return measurements.toJson();
}

juce::var TubolixAudioProcessorEditor::setWindowSize (const juce::Array<juce::var>& arguments)
{
    const auto content = requestedContentSize (arguments);
    if (! content.has_value())
        return false;

    // The requested content size is kept before the window is resized.
    contentWidth = content->width;
    contentHeight = content->height;
    aspectConstrainer.setFixedAspectRatio (content->aspectRatio());
    // setBoundsConstrained passes the size through aspectConstrainer, whose ratio was just taken
    // from the same content, so the result also stays within the minimum and maximum limits.
    setBoundsConstrained (getBounds().withSize (content->width, content->height));
    return true;
}

juce::var TubolixAudioProcessorEditor::finalizeResize()
{
    // Only a repaint is needed here, and the answer is always true.
    repaint();
    return true;
}

juce::var TubolixAudioProcessorEditor::showSavePresetDialog()
{
    juce::Logger::writeToLog ("showSavePresetDialog called");
    launchFileChooser ("Save Preset", getPresetsFolder(), kPresetFilePattern,
                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                       [this] (const juce::File& chosen) { bridge.savePresetChosen (chosen); });
    // The answer is true as soon as the dialog opens. The choice reaches the bridge later through
    // savePresetChosen.
    return true;
}

juce::var TubolixAudioProcessorEditor::showLoadPresetDialog()
{
    juce::Logger::writeToLog ("showLoadPresetDialog called");
    launchFileChooser ("Load Preset", getPresetsFolder(), kPresetFilePattern,
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [this] (const juce::File& chosen) { bridge.loadPresetChosen (chosen); });
    return true;
}

juce::var TubolixAudioProcessorEditor::showLoadIRDialog()
{
    juce::Logger::writeToLog ("showLoadIRDialog called");
    // Impulse responses start from the user's documents folder, not from the presets folder.
    launchFileChooser ("Load Impulse Response", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                       kImpulseResponsePatterns,
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [this] (const juce::File& chosen) { bridge.impulseResponseChosen (chosen); });
    return true;
}

void TubolixAudioProcessorEditor::launchFileChooser (const juce::String& title, const juce::File& startingFolder,
                                                     const juce::String& patterns, int browserFlags,
                                                     std::function<void (const juce::File&)> onChosen)
{
    // A new dialog replaces the one before; destroying a chooser drops its pending completion, so
    // a completion never outlives the editor.
    fileChooser = std::make_unique<juce::FileChooser> (title, startingFolder, patterns, true);
    // getResult gives an empty File when the dialog is cancelled, and that is passed on as it is
    // for the bridge to treat as a cancellation.
    fileChooser->launchAsync (browserFlags, [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser)
                              { onChosen (chooser.getResult()); });
}
} // namespace tubolix
