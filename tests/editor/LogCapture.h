#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace tubolix::test
{
// Collects the lines written through juce::Logger while it lives.
class LogCapture : private juce::Logger
{
public:
    LogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    // Whether one line holds every fragment: what a reader of the log needs, not its wording.
    bool mentions (const juce::String& fragment) const { return mentions (juce::StringArray (fragment)); }

    bool mentions (const juce::StringArray& fragments) const
    {
        return std::any_of (lines.begin(), lines.end(),
                            [&] (const juce::String& line)
                            {
                                return std::all_of (fragments.begin(), fragments.end(),
                                                    [&] (const juce::String& fragment)
                                                    { return line.containsIgnoreCase (fragment); });
                            });
    }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
};
} // namespace tubolix::test
