// The browser's window sits in a JUCE XEmbedComponent. When the embedded window reports a new size,
// the component answers later, from a message it posts; a host that deletes the editor before that
// message runs (pluginval does on Linux) must not have it run on the deleted component. Every block
// this short-lived check frees is overwritten and kept, never handed out again, so that a message
// reading the component after its deletion crashes here rather than reading values that happen to
// still fit.
//
// Usage: tubolix-xembed-delete-check [ANY]   (needs an X display; exit status 0 = passed)

#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

void* operator new (std::size_t size)
{
    if (auto* block = std::malloc (size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete (void* block) noexcept
{
    if (block != nullptr)
        std::memset (block, 0xdd, malloc_usable_size (block));
}

void operator delete (void* block, std::size_t) noexcept
{
    operator delete (block);
}

namespace tubolix::test
{
namespace
{
constexpr int kWindowSize = 200;
constexpr double kDispatchSeconds = 0.5;

class XEmbedDeleteCheckApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "tubolix-xembed-delete-check"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return finish (1, "could not open the X display");

        // the window a foreign toolkit would embed, as the browser's helper does
        client = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, kWindowSize, kWindowSize, 0, 0, 0);
        XSync (display, False);

        window.setSize (kWindowSize, kWindowSize);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        embed = std::make_unique<juce::XEmbedComponent> (client, false, false);
        embed->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*embed);

        juce::Timer::callAfterDelay (200, [this] { reportResizeThenDelete(); });
    }

    void shutdown() override
    {
        embed.reset();
        if (display != nullptr)
        {
            XDestroyWindow (display, client);
            XCloseDisplay (display);
        }
    }

private:
    ::Display* display = nullptr;
    ::Window client = 0;
    juce::Component window;
    std::unique_ptr<juce::XEmbedComponent> embed;

    // The embedded window's new size reaches the component, and the host deletes it within the
    // same turn of the message loop, before the component's answer runs.
    void reportResizeThenDelete()
    {
        XEvent event {};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.display = display;
        event.xconfigure.event = client;
        event.xconfigure.window = client;
        event.xconfigure.width = kWindowSize / 2;
        event.xconfigure.height = kWindowSize / 2;
        if (! juce::juce_handleXEmbedEvent (nullptr, &event))
            return finish (1, "the component did not take its embedded window's ConfigureNotify");

        embed.reset();
        juce::Timer::callAfterDelay (juce::roundToInt (kDispatchSeconds * 1000),
                                     [this] { finish (0, "the component's answer did not run after its deletion"); });
    }

    void finish (int status, const char* what)
    {
        std::cerr << (status == 0 ? "PASSED: " : "FAILED: ") << what << std::endl;
        setApplicationReturnValue (status);
        quit();
    }
};
} // namespace
} // namespace tubolix::test

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new tubolix::test::XEmbedDeleteCheckApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
