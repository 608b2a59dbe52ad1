/*
 * Builds the plug-in's editor through its processor and checks its frame: the size it opens at,
 * the aspect-ratio constrainer that limits resizing, and that no browser is made while it has no
 * window. The fixture owns both objects, and dragTo passes a requested size through the editor's
 * own constrainer, as a corner drag would.
 */
#include "editor/TubolixAudioProcessorEditor.h"
#include "plugin/TubolixPlugin.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
class EditorFrameFixture : public testing::Test
{
protected:
    // A user drag from the editor's current bounds towards the given size, by its bottom-right corner.
    juce::Rectangle<int> dragTo (int width, int height)
    {
        // checkBounds adjusts this rectangle in place. The four flags say the bottom and right
        // edges are moving, and the 10000-pixel limits leave only the constrainer's own minimum,
        // maximum and ratio to act.
        juce::Rectangle<int> bounds { 0, 0, width, height };
        editor->getConstrainer()->checkBounds (bounds, editor->getBounds(), { 0, 0, 10000, 10000 }, false, false, true,
                                               true);
        return bounds;
    }

    TubolixPlugin processor;
    std::unique_ptr<TubolixAudioProcessorEditor> editor { dynamic_cast<TubolixAudioProcessorEditor*> (
        processor.createEditor()) };
};
} // namespace

TEST_F (EditorFrameFixture, OpensAtItsInitialSizeResizableWithinLimits)
{
    ASSERT_NE (editor, nullptr);
    // 763 × 578 is 954 × 722 scaled by 0.8 and rounded (763.2, 577.6); the limits below are the
    // same size scaled by 0.4 and 1.2.
    EXPECT_EQ (editor->getWidth(), 763);
    EXPECT_EQ (editor->getHeight(), 578);
    EXPECT_TRUE (editor->isResizable());

    const auto& constrainer = editor->getAspectConstrainer();
    // The constrainer the editor resizes by must be this aspect constrainer itself, checked by
    // address.
    EXPECT_EQ (editor->getConstrainer(), &constrainer);
    EXPECT_DOUBLE_EQ (constrainer.getFixedAspectRatio(), 954.0 / 722.0);
    EXPECT_EQ (constrainer.getMinimumWidth(), 382);
    EXPECT_EQ (constrainer.getMinimumHeight(), 289);
    EXPECT_EQ (constrainer.getMaximumWidth(), 1145);
    EXPECT_EQ (constrainer.getMaximumHeight(), 867);
}

TEST_F (EditorFrameFixture, DraggingStaysWithinTheLimitsAtTheContentsAspectRatio)
{
    const auto ratio = 954.0 / 722.0;
    // The cases overshoot the maximum, undershoot the minimum, and ask for shapes too wide and too
    // tall, so each clamp and the ratio's correction run; the 0.01 tolerance allows for whole
    // pixels.
    for (const auto& [width, height] : { std::pair { 3000, 3000 }, { 50, 50 }, { 900, 500 }, { 400, 900 } })
    {
        const auto bounds = dragTo (width, height);
        EXPECT_GE (bounds.getWidth(), 382) << width << "x" << height;
        EXPECT_GE (bounds.getHeight(), 289) << width << "x" << height;
        EXPECT_LE (bounds.getWidth(), 1145) << width << "x" << height;
        EXPECT_LE (bounds.getHeight(), 867) << width << "x" << height;
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), ratio, 0.01) << width << "x" << height;
    }
}

TEST_F (EditorFrameFixture, MakesNoBrowserWithoutAWindow)
{
    // Plug-in tools such as JUCE's LV2 helper build the editor without any display.
    editor->setVisible (true);
    EXPECT_EQ (editor->getWebView(), nullptr);
}
} // namespace tubolix::test
