#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tubolix
{
// The page's content is always this high; its width is this with both side panels expanded and
// less with either collapsed. The editor's height over the content height is the page's scale.
inline constexpr int kPageContentHeight = 722;
inline constexpr int kPageExpandedWidth = 954;

struct ContentSize
{
    int width = 0;
    int height = 0;

    double aspectRatio() const noexcept { return (double) width / (double) height; }
};

// The content size the page asks for, kept to sizes a window can sensibly take.
ContentSize clampedContentSize (int width, int height) noexcept;

// What "requestWindowResize" does: the content at the editor's current scale.
struct WindowResizePlan
{
    ContentSize content;
    int windowWidth = 0;
    int windowHeight = 0;

    juce::String describe() const;
};

// Empty when the page passed fewer than the three arguments (width, height, all-expanded flag).
std::optional<WindowResizePlan> planWindowResize (const juce::Array<juce::var>& arguments, int editorHeight);

// What "setWindowSize" sizes the editor to; empty with fewer than two arguments.
std::optional<ContentSize> requestedContentSize (const juce::Array<juce::var>& arguments);

// The answer of "getWindowSize": the editor's size, its native window's and its top-level
// component's, as JSON text.
struct WindowMeasurements
{
    int width = 0;
    int height = 0;
    int peerWidth = 0;
    int peerHeight = 0;
    int topLevelWidth = 0;
    int topLevelHeight = 0;

    juce::String toJson() const;
};
} // namespace tubolix
