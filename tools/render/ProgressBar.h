#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <unistd.h>

namespace tubolix::render
{
// A one-line bar on stderr, drawn only when a person is watching a terminal: logs and pipes get
// nothing but the final result.
class ProgressBar
{
public:
    ProgressBar()
        : visible (isatty (STDERR_FILENO) != 0)
    {
    }

    void show (juce::int64 done, juce::int64 total)
    {
        if (! visible || total <= 0)
            return;
        const auto percent = (int) (100 * done / total);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        constexpr int width = 40;
        const auto filled = percent * width / 100;
        std::fprintf (stderr, "\rrendering [%.*s%*s] %3d%%", filled, "########################################",
                      width - filled, "", percent);
        std::fflush (stderr);
    }

    void finish()
    {
        if (visible && lastPercent >= 0)
            std::fputc ('\n', stderr);
    }

private:
    bool visible;
    int lastPercent = -1;
};
} // namespace tubolix::render
