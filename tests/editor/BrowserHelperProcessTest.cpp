/*
 * Checks how readBrowserHelperArguments reads argument vectors, both from the program started
 * again with the fork flag and from JUCE's temporary helper program.
 */
#include "editor/BrowserHelperProcess.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
// In each launch form, the descriptor is the number right after --juce-gtkwebkitfork-child. The
// program path is kept only when it is the temporary file: the same base name under /usr/bin gives
// an empty path.
TEST (BrowserHelperProcess, ReadsTheHelpersArgumentsInEitherWayJuceStartsIt)
{
    const std::string plugin = "/usr/lib/vst3/Tubolix.vst3/Contents/x86_64-linux/Tubolix.so";
    const struct
    {
        const char* what;
        std::vector<std::string> arguments;
        // std::nullopt means the vector is not a helper start. This covers a missing flag, a
        // missing descriptor, a non-numeric one like "8x" and a negative one like "-1".
        std::optional<BrowserHelperArguments> helper;
    } cases[] = {
        { "the Standalone started again",
          { "/usr/bin/Tubolix", "--juce-gtkwebkitfork-child", "8", "7" },
          BrowserHelperArguments { 8, {} } },
        { "a plug-in's helper program",
          { "/tmp/temp_7b07c95a_juce_linux_subprocess", plugin, "juce_gtkWebkitMain", plugin,
            "--juce-gtkwebkitfork-child", "12", "9", "user agent" },
          BrowserHelperArguments { 12, "/tmp/temp_7b07c95a_juce_linux_subprocess" } },
        { "a program of another name is never taken for the temporary one",
          { "/usr/bin/juce_linux_subprocess", plugin, "juce_gtkWebkitMain", plugin, "--juce-gtkwebkitfork-child", "12",
            "9" },
          BrowserHelperArguments { 12, {} } },
        { "a host or the Standalone itself", { "/usr/bin/Tubolix" }, std::nullopt },
        { "the flag without a descriptor", { "/usr/bin/Tubolix", "--juce-gtkwebkitfork-child" }, std::nullopt },
        { "a descriptor that is no number", { "Tubolix", "--juce-gtkwebkitfork-child", "8x", "7" }, std::nullopt },
        { "a negative descriptor", { "Tubolix", "--juce-gtkwebkitfork-child", "-1", "7" }, std::nullopt },
    };

    // Streaming c.what labels each failing case with its description.
    for (const auto& c : cases)
        EXPECT_EQ (readBrowserHelperArguments (c.arguments), c.helper) << c.what;
}
} // namespace tubolix::test
