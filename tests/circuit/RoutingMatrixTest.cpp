/*
 * Checks RoutingMatrix, the patchbay of cables between node indices. A table of cable sets states
 * whether each set forms a cycle, which the matrix must report through both hasCycle and
 * hasFeedback, and which destinations it flags. The rule the table bears out: once any cycle
 * exists, every destination fed from the same or a later node is flagged, while a backward cable
 * alone is not feedback. Other tests pin the connection count against repeated, cleared and
 * out-of-range cells, and check that replaceConnections and clearConnections keep the count and
 * flags in step with the cells.
 */
#include "circuit/RoutingMatrix.h"

#include <gtest/gtest.h>

namespace tubolix::test
{
namespace
{
// Cables are source, destination pairs; flaggedDestinations lists every destination isFeedbackInto
// must report, and all others must report false.
struct FeedbackCase
{
    const char* name;
    std::vector<std::pair<int, int>> cables;
    bool hasFeedback;
    std::vector<int> flaggedDestinations;
};

const FeedbackCase feedbackCases[] {
    { "no cables", {}, false, {} },
    { "forward cable", { { 2, 5 } }, false, {} },
    { "from the output back into the chain without a loop", { { 9, 5 } }, false, {} },
    { "two-node loop flags the earlier node only", { { 2, 5 }, { 5, 2 } }, true, { 2 } },
    { "self connection", { { 4, 4 } }, true, { 4 } },
    { "three-node loop", { { 1, 3 }, { 3, 7 }, { 7, 1 } }, true, { 1 } },
    { "cabinet into itself", { { 10, 10 } }, true, { 10 } },
    { "a loop elsewhere flags every backward or self destination",
      { { 2, 5 }, { 5, 2 }, { 10, 0 }, { 0, 6 } },
      true,
      { 0, 2 } },
};

// Test listings show the case by its name rather than as raw bytes.
void PrintTo (const FeedbackCase& feedbackCase, std::ostream* out)
{
    *out << feedbackCase.name;
}

class RoutingFeedback : public testing::TestWithParam<FeedbackCase>
{
};

TEST_P (RoutingFeedback, CycleTestAndFlags)
{
    const auto& feedbackCase = GetParam();
    RoutingMatrix routing;
    for (auto [source, destination] : feedbackCase.cables)
        routing.setConnection (source, destination, true);

    EXPECT_EQ (routing.hasCycle(), feedbackCase.hasFeedback);
    EXPECT_EQ (routing.hasFeedback(), feedbackCase.hasFeedback);
    // The count must equal the number of cables, since every table entry lists distinct cells.
    EXPECT_EQ (routing.getConnectionCount(), (int) feedbackCase.cables.size());
    for (int destination = 0; destination < kNumNodes; ++destination)
    {
        const auto flagged =
            std::find (feedbackCase.flaggedDestinations.begin(), feedbackCase.flaggedDestinations.end(), destination)
            != feedbackCase.flaggedDestinations.end();
        EXPECT_EQ (routing.isFeedbackInto (destination), flagged) << "destination " << destination;
    }
}

INSTANTIATE_TEST_SUITE_P (Routing, RoutingFeedback, testing::ValuesIn (feedbackCases),
                          [] (const auto& testCase)
                          {
                              // Only letters, digits and spaces are kept, and spaces become
                              // underscores, giving gtest a valid parameter name.
                              return juce::String (testCase.param.name)
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                                  .replaceCharacter (' ', '_')
                                  .toStdString();
                          });

TEST (Routing, ConnectionCountFollowsChangedCellsOnly)
{
    RoutingMatrix routing;
    routing.setConnection (2, 5, true);
    // Setting a cell that is already set does not add to the count.
    routing.setConnection (2, 5, true);
    EXPECT_EQ (routing.getConnectionCount(), 1);

    // Clearing a cell that was never set does not take from the count.
    routing.setConnection (3, 3, false);
    EXPECT_EQ (routing.getConnectionCount(), 1);

    // Indices -1 and 11 lie outside the matrix and are expected to change nothing.
    for (auto [source, destination] : { std::pair { 11, 0 }, { -1, 0 }, { 0, 11 }, { 0, -1 } })
        routing.setConnection (source, destination, true);
    EXPECT_EQ (routing.getConnectionCount(), 1);

    routing.setConnection (5, 2, true);
    EXPECT_TRUE (routing.hasFeedback());

    // Removing both cables of the loop must return the matrix to no feedback and no flags.
    routing.setConnection (5, 2, false);
    routing.setConnection (2, 5, false);
    EXPECT_EQ (routing.getConnectionCount(), 0);
    EXPECT_FALSE (routing.hasFeedback());
    for (int destination = 0; destination < kNumNodes; ++destination)
        EXPECT_FALSE (routing.isFeedbackInto (destination));
}

TEST (Routing, ReplaceAndClearKeepTheDerivedFieldsConsistent)
{
    RoutingMatrix routing;
    RoutingMatrix::Cells cells {};
    // A two-node loop between 2 and 5 plus a forward cable from 9 to 10; only destination 2 is fed
    // backward.
    cells[2][5] = cells[5][2] = cells[9][10] = true;

    routing.replaceConnections (cells);
    EXPECT_EQ (routing.getConnectionCount(), 3);
    EXPECT_TRUE (routing.hasFeedback());
    EXPECT_TRUE (routing.isFeedbackInto (2));
    // isValid must hold even though the cells contain a loop.
    EXPECT_TRUE (routing.isValid());
    EXPECT_EQ (routing.getConnections(), cells);

    routing.clearConnections();
    EXPECT_EQ (routing.getConnectionCount(), 0);
    EXPECT_FALSE (routing.hasFeedback());
    EXPECT_FALSE (routing.isFeedbackInto (2));
    // Clearing empties every cell, not just the count and the flags.
    EXPECT_EQ (routing.getConnections(), RoutingMatrix::Cells {});
}
} // namespace
} // namespace tubolix::test
