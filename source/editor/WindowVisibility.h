#pragma once

namespace juce
{
class Component;
}

namespace tubolix
{
// Whether the component can be seen at all: it and its parents are visible and its window is on
// the screen, neither minimised nor hidden by the host that holds it.
bool isOnScreen (const juce::Component& component);
} // namespace tubolix
