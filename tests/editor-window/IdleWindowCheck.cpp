// A window that has sat idle still answers: JUCE's window on Linux lets its vertical-blank timer, which
// paints every repaint, rest while nothing waits to be painted and nobody listens, and the browser's
// reader thread sleeps in poll until its helper writes or the browser closes. A wake-up missed there
// leaves a repaint unpainted, a listener uncalled or a closing browser hanging, so each case lets the
// window sit idle long enough for the timer to rest first, then checks that what it asks for arrives.
//
// Usage: tubolix-idle-window-check IDLE_SECONDS   (needs an X display; exit status 0 = passed)

#include "WindowMapping.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace tubolix::test
{
namespace
{
constexpr int kPollIntervalMs = 50;
// Liveness bounds, not timings: far longer than a frame, or than a helper answering on an idle machine.
constexpr double kArrivalSeconds = 5.0;
constexpr double kPageLoadSeconds = 30.0;
constexpr int kBrowserCloseSeconds = 15;
// Once the page has loaded the reader thread has nothing to read: it is asleep in poll at once.
constexpr double kBrowserIdleSeconds = 1.0;

// The window's whole content; counts its paints.
class PaintedWindow : public juce::Component
{
public:
    int paints = 0;

private:
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkslategrey);
    }
};

class LoadingBrowser : public juce::WebBrowserComponent
{
public:
    bool loaded = false;

private:
    void pageFinishedLoading (const juce::String&) override { loaded = true; }
};

// Ends the program if the guarded call does not return in time, naming it: a hang would otherwise
// only show as the runner's time limit.
class Watchdog
{
public:
    Watchdog (int seconds, juce::String what)
        : thread (
            [this, seconds, what]
            {
                if (doneFuture.wait_for (std::chrono::seconds (seconds)) == std::future_status::ready)
                    return;
                std::cerr << "FAILED: " << what << " within " << seconds << " s" << std::endl;
                std::_Exit (1);
            })
    {
    }

    ~Watchdog()
    {
        done.set_value();
        thread.join();
    }

private:
    std::promise<void> done;
    std::future<void> doneFuture = done.get_future();
    std::thread thread;
};

class IdleWindowCheck : private juce::Timer
{
public:
    IdleWindowCheck (double idleSecondsIn, std::function<void (int)> onFinished)
        : idleSeconds (idleSecondsIn)
        , finished (std::move (onFinished))
    {
        window.setBounds (0, 0, 320, 240);
        window.setVisible (true);
        window.addToDesktop (0);
        phaseStartedAt = now();
        startTimer (kPollIntervalMs);
    }

    ~IdleWindowCheck() override
    {
        stopTimer();
        attachment.reset();
        browser.reset();
    }

private:
    // What a case asks of the idle window, and whether it has arrived.
    struct Case
    {
        const char* name;
        std::function<void()> ask;
        std::function<bool()> arrived;
    };

    enum class Phase
    {
        firstPaint,
        idle,
        waiting,
        pageLoading,
        browserIdle
    };

    static double now() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }
    double secondsInPhase() const { return now() - phaseStartedAt; }

    void enter (Phase next)
    {
        phase = next;
        phaseStartedAt = now();
    }

    void timerCallback() override
    {
        switch (phase)
        {
            case Phase::firstPaint:
                if (window.paints > 0)
                    return enter (Phase::idle);
                if (secondsInPhase() > kArrivalSeconds)
                    return fail ("the window was not painted once shown");
                return;

            case Phase::idle:
                if (secondsInPhase() < idleSeconds)
                    return;
                if (caseIndex == cases.size())
                    return openBrowser();
                paintsBefore = window.paints;
                cases[caseIndex].ask();
                return enter (Phase::waiting);

            case Phase::waiting:
                if (cases[caseIndex].arrived())
                {
                    std::cerr << "PASSED: " << cases[caseIndex].name << std::endl;
                    // nobody listens any more: the window rests again before the next case
                    attachment.reset();
                    ++caseIndex;
                    return enter (Phase::idle);
                }
                if (secondsInPhase() > kArrivalSeconds)
                    return fail (juce::String (cases[caseIndex].name) + ": nothing arrived within "
                                 + juce::String (kArrivalSeconds) + " s, after " + juce::String (idleSeconds)
                                 + " s idle");
                return;

            case Phase::pageLoading:
                if (browser->loaded)
                    return enter (Phase::browserIdle);
                if (secondsInPhase() > kPageLoadSeconds)
                    return fail ("the browser did not load its page within " + juce::String (kPageLoadSeconds) + " s");
                return;

            case Phase::browserIdle:
                if (secondsInPhase() < kBrowserIdleSeconds)
                    return;
                {
                    Watchdog watchdog (kBrowserCloseSeconds, "closing an idle browser did not end its reader thread");
                    browser.reset();
                }
                std::cerr << "PASSED: an idle browser closes" << std::endl;
                return finish (0);
        }
    }

    void openBrowser()
    {
        browser = std::make_unique<LoadingBrowser>();
        browser->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*browser);
        browser->goToURL ("data:text/html,<p>idle</p>");
        enter (Phase::pageLoading);
    }

    void fail (const juce::String& why)
    {
        std::cerr << "FAILED: " << why << std::endl;
        finish (1);
    }

    void finish (int status)
    {
        stopTimer();
        juce::MessageManager::callAsync ([done = finished, status] { done (status); });
    }

    bool paintedSinceAsked() const { return window.paints > paintsBefore; }

    unsigned long windowHandle() const
    {
        return (unsigned long) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    }

    const double idleSeconds;
    std::function<void (int)> finished;
    PaintedWindow window;
    std::unique_ptr<juce::VBlankAttachment> attachment;
    int vBlanks = 0;
    std::unique_ptr<LoadingBrowser> browser;
    Phase phase = Phase::firstPaint;
    double phaseStartedAt = 0.0;
    size_t caseIndex = 0;
    int paintsBefore = 0;

    const std::vector<Case> cases {
        { "a repaint asked of an idle window is painted", [this] { window.repaint(); },
          [this] { return paintedSinceAsked(); } },
        { "a vertical-blank attachment on an idle window is called",
          [this] { attachment = std::make_unique<juce::VBlankAttachment> (&window, [this] { ++vBlanks; }); },
          [this] { return vBlanks > 0; } },
        { "an idle window exposed again is painted",
          [this]
          {
              setWindowMapped (windowHandle(), false);
              setWindowMapped (windowHandle(), true);
          },
          [this] { return paintedSinceAsked(); } },
    };
};

class IdleWindowCheckApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "tubolix-idle-window-check"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        const auto idleSeconds = arguments.size() == 1 ? arguments[0].getDoubleValue() : 0.0;
        if (idleSeconds <= 0.0)
        {
            std::cerr << "usage: tubolix-idle-window-check IDLE_SECONDS" << std::endl;
            setApplicationReturnValue (2);
            return quit();
        }

        check = std::make_unique<IdleWindowCheck> (idleSeconds,
                                                   [this] (int status)
                                                   {
                                                       setApplicationReturnValue (status);
                                                       quit();
                                                   });
    }

    void shutdown() override { check.reset(); }

private:
    std::unique_ptr<IdleWindowCheck> check;
};
} // namespace
} // namespace tubolix::test

// The program is its own browser helper: JUCE starts a second copy of it with
// --juce-gtkwebkitfork-child, which JUCEApplicationBase::main turns into the browser process.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return new tubolix::test::IdleWindowCheckApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
