#pragma once

#include <juce_core/juce_core.h>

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

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
};
} // namespace tubolix::test
