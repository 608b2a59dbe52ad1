// The Standalone application: JUCE's standalone plug-in window and audio setup, with the state
// kept when a session ends by anything else than the window's close button. JUCE's own
// application saves only when its window closes or the desktop asks it to quit: a SIGTERM (a
// logout, a shutdown, `kill`) ends the program there and then, and a lost X connection makes
// Xlib exit, both without saving. This one also saves
//   - every few seconds after the state changes (StateAutosave),
//   - on SIGTERM, SIGHUP and SIGINT, by quitting as the close button does (a second signal ends
//     the program at once),
//   - when the X connection is lost, before Xlib ends the program.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "standalone/StateAutosave.h"

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace tubolix
{
namespace
{
constexpr int kAutosaveIntervalMilliseconds = 5000;
constexpr int kQuitSignals[] = { SIGTERM, SIGHUP, SIGINT };

// A signal handler may do next to nothing: it writes one byte, which the message thread reads.
int quitSignalPipe[2] = { -1, -1 };

void onQuitSignal (int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (quitSignalPipe[1], &byte, 1);
}

void setQuitSignalHandler (void (*handler) (int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const auto signal : kQuitSignals)
        sigaction (signal, &action, nullptr);
}

// Xlib's handler for a lost connection; Xlib ends the program once it returns.
using XConnectionLossHandler = int (*) (void* display);
XConnectionLossHandler frameworkConnectionLossHandler = nullptr;
std::function<void()> saveBeforeConnectionLoss;

int onXConnectionLost (void* display)
{
    if (saveBeforeConnectionLoss)
        saveBeforeConnectionLoss();
    return frameworkConnectionLossHandler != nullptr ? frameworkConnectionLossHandler (display) : 0;
}

juce::MemoryBlock readProcessorState()
{
    juce::MemoryBlock block;
    if (auto* holder = juce::StandalonePluginHolder::getInstance(); holder != nullptr && holder->processor != nullptr)
        holder->processor->getStateInformation (block);
    return block;
}
} // namespace

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // Where and how JUCE's own standalone application keeps its settings, so that a user's
        // saved device setup and state carry over.
        juce::PropertiesFile::Options options;
        options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // First of all: a signal that comes while the window is being built waits in the pipe
        // until the message loop runs, and then quits with the state saved.
        quitOnSignals();

        auto holder = std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false);
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            pluginHolder = std::move (holder);
        }
        else
        {
            const auto background =
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
            mainWindow =
                std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, std::move (holder));
            mainWindow->setVisible (true);
        }

        autosave = std::make_unique<StateAutosave> (
            readProcessorState, [this] (const juce::MemoryBlock& state) { storeState (state); },
            kAutosaveIntervalMilliseconds);
        saveWhenTheXConnectionIsLost();
    }

    void shutdown() override
    {
        stopQuittingOnSignals();
        saveBeforeConnectionLoss = nullptr;
        if (autosave != nullptr)
            autosave->storeNow();
        autosave = nullptr;
        pluginHolder = nullptr;
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (autosave != nullptr)
            autosave->storeNow();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    void storeState (const juce::MemoryBlock& state)
    {
        if (auto* settings = appProperties.getUserSettings())
            writeStateToSettings (*settings, state);
    }

    void quitOnSignals()
    {
        if (::pipe2 (quitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        juce::LinuxEventLoop::registerFdCallback (quitSignalPipe[0],
                                                  [this] (int descriptor)
                                                  {
                                                      char bytes[16];
                                                      while (::read (descriptor, bytes, sizeof (bytes)) > 0)
                                                      {
                                                      }
                                                      setQuitSignalHandler (SIG_DFL);
                                                      systemRequestedQuit();
                                                  });
        setQuitSignalHandler (onQuitSignal);
    }

    void stopQuittingOnSignals()
    {
        if (quitSignalPipe[0] < 0)
            return;
        setQuitSignalHandler (SIG_DFL);
        juce::LinuxEventLoop::unregisterFdCallback (quitSignalPipe[0]);
        for (auto& descriptor : quitSignalPipe)
        {
            ::close (descriptor);
            descriptor = -1;
        }
    }

    // JUCE opened Xlib by this name; NOLOAD only finds it, and closing the handle keeps it loaded.
    void saveWhenTheXConnectionIsLost()
    {
        auto* xlib = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (xlib == nullptr)
            return;
        using SetHandler = XConnectionLossHandler (*) (XConnectionLossHandler);
        if (auto setHandler = reinterpret_cast<SetHandler> (::dlsym (xlib, "XSetIOErrorHandler")))
        {
            saveBeforeConnectionLoss = [this]
            {
                if (autosave != nullptr)
                    autosave->storeNow();
            };
            frameworkConnectionLossHandler = setHandler (onXConnectionLost);
        }
        ::dlclose (xlib);
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<StateAutosave> autosave;
};
} // namespace tubolix

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new tubolix::StandaloneApp();
}
