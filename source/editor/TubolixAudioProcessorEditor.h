#pragma once

#include "editor/DynamicAspectConstrainer.h"
#include "editor/FrontEndFeed.h"
#include "editor/MeterFeed.h"
#include "editor/NativeBridge.h"
#include "editor/ParameterRelays.h"
#include "editor/WindowSizing.h"
#include "processor/TickPacing.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <optional>

namespace tubolix
{
class TubolixAudioProcessor;

// The editor shows the web page and nothing else. The page moves parameters through relays,
// calls native functions for everything else, and receives meter data as scripts pushed from
// a timer. Members are destroyed in reverse order: the file chooser, the attachments, the
// browser that holds the native functions, then the relays the browser refers to.
class TubolixAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit TubolixAudioProcessorEditor (TubolixAudioProcessor& processor);
    ~TubolixAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::optional<juce::WebBrowserComponent::Resource> getResource (const juce::String& path);

    // Null until the editor is on screen (see parentHierarchyChanged).
    juce::WebBrowserComponent* getWebView() const noexcept { return webView.get(); }
    const DynamicAspectConstrainer& getAspectConstrainer() const noexcept { return aspectConstrainer; }

private:
    void timerCallback() override;
    // Pushes whatever the page does not show yet; true when anything went out.
    bool sendChanges();
    void keepPace (int intervalMs);
    // The next tick brings the page up to date in full: meters, readouts, the gate's LED and the
    // tuner's settings.
    void resendEverything();
    void pageLoaded();
    void parentHierarchyChanged() override;

    void createWebView();
    juce::WebBrowserComponent::Options createWebViewOptions();
    bool pushScript (const juce::String& script);

    juce::var requestWindowResize (const juce::Array<juce::var>& arguments);
    juce::var getWindowSize() const;
    juce::var setWindowSize (const juce::Array<juce::var>& arguments);
    juce::var finalizeResize();
    juce::var showSavePresetDialog();
    juce::var showLoadPresetDialog();
    juce::var showLoadIRDialog();
    void launchFileChooser (const juce::String& title, const juce::File& startingFolder, const juce::String& patterns,
                            int browserFlags, std::function<void (const juce::File&)> onChosen);

    TubolixAudioProcessor& tubolixProcessor;
    DynamicAspectConstrainer aspectConstrainer;
    NativeBridge bridge;
    MeterFeed meterFeed;
    FrontEndFeed frontEndFeed;
    ParameterRelays relays;
    // The meters' rate while anything moves; after a second without a change, five looks a second.
    static constexpr int kMeterIntervalMs = 33;
    static constexpr int kQuietLookIntervalMs = 200;
    static constexpr int kQuietTicksBeforeSlowing = 30;
    TickPacing pacing { kMeterIntervalMs, kQuietLookIntervalMs, kQuietTicksBeforeSlowing };
    std::unique_ptr<juce::WebBrowserComponent> webView;
    std::unique_ptr<ParameterAttachments> attachments;
    int contentWidth = 1084;
    int contentHeight = kPageContentHeight;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubolixAudioProcessorEditor)
};
} // namespace tubolix
