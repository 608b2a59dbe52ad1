// A host that shows the editor, unloads the plug-in and goes on running, as pluginval does between
// its tests. The editor's browser has JUCE open the web engine's libraries in the host's process,
// and JUCE closes them again when the last of its users goes (here the application's end, in a
// plug-in its last instance). JavaScriptCore has threads running by then, so its library has to
// stay mapped: unmapped, the process dies with SIGSEGV as soon as one of them wakes.
//
// Usage: tubolix-editor-unload-check [ANY]   (needs an X display; exit status 0 = passed)

#include "editor/TubolixAudioProcessorEditor.h"
#include "plugin/TubolixPlugin.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <dlfcn.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace tubolix::test
{
namespace
{
// JavaScriptCore, under each name the browser may load it by (the newer API first).
constexpr const char* kJavaScriptCore[] = { "libjavascriptcoregtk-4.1.so.0", "libjavascriptcoregtk-4.0.so.18" };
// Several wake-ups of the engine's idle threads, which crashed an unloading host within a second.
constexpr auto kRunOnFor = std::chrono::seconds (3);

bool isLoaded (const char* library)
{
    auto* handle = ::dlopen (library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr)
        ::dlclose (handle);
    return handle != nullptr;
}

bool javaScriptCoreIsLoaded()
{
    for (const auto* name : kJavaScriptCore)
        if (isLoaded (name))
            return true;
    return false;
}

int fail (const juce::String& what)
{
    std::cerr << "FAILED: expected " << what << std::endl;
    return 1;
}

// Opens the editor in a window and closes it at once, the way pluginval's tests do on Linux (no
// message is handled in between), then quits: JUCE's shutdown follows.
class EditorUnloadApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "tubolix-editor-unload-check"; }
    const juce::String getApplicationVersion() override { return "1"; }

    void initialise (const juce::String&) override
    {
        setApplicationReturnValue (showAndCloseEditor());
        quit();
    }

    void shutdown() override { processor.reset(); }

private:
    std::unique_ptr<TubolixPlugin> processor = std::make_unique<TubolixPlugin>();

    int showAndCloseEditor()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        auto* tubolixEditor = dynamic_cast<TubolixAudioProcessorEditor*> (editor.get());
        if (tubolixEditor == nullptr)
            return fail ("the processor to create a TubolixAudioProcessorEditor");

        editor->setTopLeftPosition (0, 0);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        if (tubolixEditor->getWebView() == nullptr)
            return fail ("the browser to exist once the editor has a window");
        if (! javaScriptCoreIsLoaded())
            return fail ("the browser to have loaded JavaScriptCore");
        return 0;
    }
};
} // namespace
} // namespace tubolix::test

int main (int argc, char* argv[])
{
    using namespace tubolix::test;

    if (javaScriptCoreIsLoaded())
        return fail ("JavaScriptCore not to be loaded before the editor opens");

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new EditorUnloadApplication(); };
    if (const auto status = juce::JUCEApplicationBase::main (argc, (const char**) argv); status != 0)
        return status;

    // JUCE's shutdown has closed the web engine's libraries by now.
    if (! javaScriptCoreIsLoaded())
        return fail ("JavaScriptCore to stay loaded after JUCE's shutdown, since its threads still run");

    std::this_thread::sleep_for (kRunOnFor);
    std::cerr << "PASSED: the process runs on after JUCE closed the editor's web engine" << std::endl;
    return 0;
}
