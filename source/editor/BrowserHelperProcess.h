#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tubolix
{
// JUCE shows the page on Linux from a helper process, which runs this program's code: the
// Standalone starts a second copy of itself with "--juce-gtkwebkitfork-child", a plug-in has JUCE
// write a small program to the temporary folder that loads the plug-in and calls into it. JUCE
// reads the helper's commands from a pipe and, once the process that started it is gone, reads
// that pipe's end of file over and over, a core busy for ever, with WebKit's processes kept alive
// below it.
//
// In the helper, this ends the process as soon as the one that started it is gone, however that
// one ended (quit, SIGTERM, SIGKILL, a crash), and turns SIGTERM into an ordinary exit. Anywhere
// else it does nothing. Answers whether this process is the helper.
bool makeBrowserHelperEndWithItsParent();

struct BrowserHelperArguments
{
    int commandPipe = -1;
    // The program JUCE wrote to the temporary folder for a plug-in, which only the parent removes;
    // empty for the Standalone, which runs itself.
    std::string temporaryProgram;

    bool operator== (const BrowserHelperArguments&) const = default;
};

// What the helper's arguments say: the descriptor that follows the helper's flag, and whether the
// program is JUCE's temporary one. Nothing when the arguments are not the helper's.
std::optional<BrowserHelperArguments> readBrowserHelperArguments (const std::vector<std::string>& arguments);
} // namespace tubolix
