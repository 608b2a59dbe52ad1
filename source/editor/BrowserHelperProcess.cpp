#include "editor/BrowserHelperProcess.h"

#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tubolix
{
namespace
{
constexpr auto kBrowserHelperFlag = "--juce-gtkwebkitfork-child";
constexpr auto kTemporaryProgramSuffix = "_juce_linux_subprocess";
// How often the helper checks that it has not been handed to another parent, in case the pipe
// stays open elsewhere: a second helper started later inherits its write end.
constexpr int kParentCheckIntervalMs = 200;

std::vector<std::string> ownArguments()
{
    std::vector<std::string> arguments;
    std::ifstream commandLine ("/proc/self/cmdline", std::ios::binary);
    for (std::string argument; std::getline (commandLine, argument, '\0');)
        arguments.push_back (argument);
    return arguments;
}

// A pipe whose every writer has closed reports a hang-up; the events asked for are none, since
// the command bytes are JUCE's to read.
bool pipeHasNoWriter (int pipe)
{
    pollfd watched { pipe, 0, 0 };
    return poll (&watched, 1, kParentCheckIntervalMs) > 0 && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The parent's end is known two ways: the pipe loses its last writer when the parent's
// descriptors close, and the helper gets a new parent (init or a subreaper) once its own is gone.
// Either ends the helper at once, from this thread: the main thread may be stuck in JUCE's read.
// A parent that is gone cannot remove the temporary program any more, so the helper does.
void watchParent (BrowserHelperArguments helper, pid_t parent)
{
    std::thread (
        [helper = std::move (helper), parent]
        {
            while (! pipeHasNoWriter (helper.commandPipe) && getppid() == parent)
                continue;

            if (! helper.temporaryProgram.empty())
                unlink (helper.temporaryProgram.c_str());
            std::_Exit (0);
        })
        .detach();
}

// JUCE names the program it writes for a plug-in's helper like any of its temporary files.
bool isJucesTemporaryProgram (const std::string& program)
{
    const auto name = std::filesystem::path (program).filename().string();
    return name.starts_with ("temp_") && name.ends_with (kTemporaryProgramSuffix);
}
} // namespace

std::optional<BrowserHelperArguments> readBrowserHelperArguments (const std::vector<std::string>& arguments)
{
    for (size_t index = 0; index + 1 < arguments.size(); ++index)
    {
        if (arguments[index] != kBrowserHelperFlag)
            continue;

        const auto& text = arguments[index + 1];
        int descriptor = -1;
        const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), descriptor);
        if (error != std::errc() || end != text.data() + text.size() || descriptor < 0)
            return std::nullopt;

        const auto& program = arguments.front();
        return BrowserHelperArguments { descriptor, isJucesTemporaryProgram (program) ? program : std::string() };
    }
    return std::nullopt;
}

bool makeBrowserHelperEndWithItsParent()
{
    auto helper = readBrowserHelperArguments (ownArguments());
    if (! helper.has_value())
        return false;

    // JUCE ends its helper with SIGTERM and then waits for an ordinary exit; one ended by the
    // signal itself would keep the parent waiting for ever.
    std::signal (SIGTERM, [] (int) { std::_Exit (0); });
    watchParent (std::move (*helper), getppid());
    return true;
}
} // namespace tubolix
