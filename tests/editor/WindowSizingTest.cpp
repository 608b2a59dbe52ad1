/*
 * Tests how a resize request from the page becomes a window plan. planWindowResize takes content
 * width, height and a third argument, clamps the size to 400–2240 by 250–1400 and scales the
 * window by the editor's height over 722. requestedContentSize applies the same clamps with only
 * two arguments, and WindowMeasurements answers its six sizes as compact JSON.
 */
#include "editor/WindowSizing.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
juce::Array<juce::var> args (std::initializer_list<juce::var> values)
{
    return juce::Array<juce::var> (values);
}
} // namespace

TEST (WindowSizing, ResizeKeepsTheEditorsScale)
{
    // The editor opens 578 px high, so the page is at 578/722; the collapsed layout is 554 wide.
    const auto plan = planWindowResize (args ({ 554, 722, false }), 578);
    ASSERT_TRUE (plan.has_value());
    EXPECT_EQ (plan->content.width, 554);
    EXPECT_EQ (plan->content.height, 722);
    EXPECT_EQ (plan->windowWidth, 443);
    EXPECT_EQ (plan->windowHeight, 578);
    EXPECT_DOUBLE_EQ (plan->content.aspectRatio(), 554.0 / 722.0);
    EXPECT_EQ (plan->describe(), "Tubolix: Window resize - content: 554x722, window: 443x578");
}

TEST (WindowSizing, ContentSizesAreClampedBeforeScaling)
{
    // The editor height is 722 here, so window and content sizes match. Fractions are dropped
    // (954.9 gives 954), out-of-range values go to the nearest bound, and a non-boolean third
    // argument is still accepted.
    const struct
    {
        juce::Array<juce::var> arguments;
        int contentWidth, contentHeight, windowWidth, windowHeight;
    } cases[] = {
        { args ({ 100, 100, true }), 400, 250, 400, 250 },
        { args ({ 99999, 99999, true }), 2240, 1400, 2240, 1400 },
        { args ({ -5, 1e300, true }), 400, 1400, 400, 1400 },
        { args ({ 954.9, 722.9, "x" }), 954, 722, 954, 722 },
    };

    for (const auto& c : cases)
    {
        const auto plan = planWindowResize (c.arguments, 722);
        ASSERT_TRUE (plan.has_value());
        EXPECT_EQ (plan->content.width, c.contentWidth);
        EXPECT_EQ (plan->content.height, c.contentHeight);
        EXPECT_EQ (plan->windowWidth, c.windowWidth);
        EXPECT_EQ (plan->windowHeight, c.windowHeight);
    }
}

TEST (WindowSizing, TooFewArgumentsAreRefused)
{
    // A plan needs all three arguments, while the content size alone needs two; 3000 by 10 clamps
    // to 2240 by 250.
    EXPECT_FALSE (planWindowResize (args ({ 554, 722 }), 578).has_value());
    EXPECT_FALSE (planWindowResize ({}, 578).has_value());
    EXPECT_FALSE (requestedContentSize (args ({ 554 })).has_value());

    const auto size = requestedContentSize (args ({ 3000, 10 }));
    ASSERT_TRUE (size.has_value());
    EXPECT_EQ (size->width, 2240);
    EXPECT_EQ (size->height, 250);
}

TEST (WindowSizing, MeasurementsAnswerAsCompactJson)
{
    // The fields are output in order: width, height, peerW, peerH, topW, topH.
    const WindowMeasurements measurements { 443, 578, 445, 580, 443, 610 };
    EXPECT_EQ (measurements.toJson(),
               "{\"width\":443,\"height\":578,\"peerW\":445,\"peerH\":580,\"topW\":443,\"topH\":610}");
}
} // namespace tubolix::test
