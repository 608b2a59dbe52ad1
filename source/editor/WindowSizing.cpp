/*
 * Turns the page's size requests into sizes the editor can apply. Every requested content size is
 * first held within fixed bounds. "requestWindowResize" then scales that content by the editor's
 * current scale, while "setWindowSize" takes it unscaled. The helpers at the end only format
 * results as text for logging or for the page.
 */
#include "editor/WindowSizing.h"

#include "editor/BridgeArguments.h"

namespace tubolix
{
namespace
{
// Content sizes outside these bounds are moved to the nearest bound, e.g. 300x2000 becomes
// 400x1400.
constexpr int kMinContentWidth = 400;
constexpr int kMaxContentWidth = 2240;
constexpr int kMinContentHeight = 250;
constexpr int kMaxContentHeight = 1400;
} // namespace

ContentSize clampedContentSize (int width, int height) noexcept
{
    return { juce::jlimit (kMinContentWidth, kMaxContentWidth, width),
             juce::jlimit (kMinContentHeight, kMaxContentHeight, height) };
}

juce::String WindowResizePlan::describe() const
{
    return "Tubolix: Window resize - content: " + juce::String (content.width) + "x" + juce::String (content.height)
           + ", window: " + juce::String (windowWidth) + "x" + juce::String (windowHeight);
}

std::optional<WindowResizePlan> planWindowResize (const juce::Array<juce::var>& arguments, int editorHeight)
{
    // The third argument says whether both panels are expanded; the size already tells.
    if (arguments.size() < 3)
        return std::nullopt;

    const auto content = clampedContentSize (integerArgument (arguments[0]), integerArgument (arguments[1]));
    // With an editor 1083 high, the scale is 1083 / 722 = 1.5, so content of 954x722 plans a
    // 1431x1083 window; fractions are truncated.
    const auto scale = editorHeight / (double) kPageContentHeight;
    return WindowResizePlan { content, (int) (content.width * scale), (int) (content.height * scale) };
}

std::optional<ContentSize> requestedContentSize (const juce::Array<juce::var>& arguments)
{
    // Arguments past the second are ignored.
    if (arguments.size() < 2)
        return std::nullopt;

    return clampedContentSize (integerArgument (arguments[0]), integerArgument (arguments[1]));
}

juce::String WindowMeasurements::toJson() const
{
    return "{\"width\":" + juce::String (width) + ",\"height\":" + juce::String (height)
           + ",\"peerW\":" + juce::String (peerWidth) + ",\"peerH\":" + juce::String (peerHeight)
           + ",\"topW\":" + juce::String (topLevelWidth) + ",\"topH\":" + juce::String (topLevelHeight) + "}";
}
} // namespace tubolix
