/*
 * Stores the patchbay cells and the loop facts derived from them. Each setConnection or
 * replaceConnections recomputes those facts at once through updateFeedback. That is a depth-first
 * cycle search plus a scan for destinations to limit, so audio-thread readers only load flags.
 */
#include "circuit/RoutingMatrix.h"

namespace tubolix
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

RoutingMatrix::RoutingMatrix()
{
    clearConnections();
}

void RoutingMatrix::setConnection (int source, int destination, bool enabled)
{
    // Indices outside 0..10 are ignored.
    if (! isNodeIndex (source) || ! isNodeIndex (destination))
        return;

    auto& cell = connections[(size_t) source][(size_t) destination];
    // exchange returns the old value, so repeating a set or clearing an absent cable leaves the
    // count unchanged.
    const auto wasEnabled = cell.exchange (enabled, relaxed);
    if (enabled && ! wasEnabled)
        connectionCount.fetch_add (1, relaxed);
    else if (! enabled && wasEnabled)
        connectionCount.fetch_sub (1, relaxed);

    updateFeedback();
}

void RoutingMatrix::clearConnections()
{
    for (auto& row : connections)
        for (auto& cell : row)
            cell.store (false, relaxed);

    connectionCount.store (0, relaxed);
    feedback.store (false, relaxed);
    for (auto& flag : feedbackInto)
        flag.store (false, relaxed);
}

void RoutingMatrix::replaceConnections (const Cells& cells)
{
    // The count is rebuilt from the new cells, and valid is raised only after the feedback flags
    // match them.
    int count = 0;
    for (size_t source = 0; source < kNumNodes; ++source)
    {
        for (size_t destination = 0; destination < kNumNodes; ++destination)
        {
            connections[source][destination].store (cells[source][destination], relaxed);
            count += cells[source][destination] ? 1 : 0;
        }
    }

    connectionCount.store (count, relaxed);
    updateFeedback();
    valid.store (true, relaxed);
}

void RoutingMatrix::updateFeedback()
{
    const auto cyclic = hasCycle();
    feedback.store (cyclic, relaxed);

    // Within a loop, a destination that hears itself or a later stage is limited before mixing.
    for (int destination = 0; destination < kNumNodes; ++destination)
    {
        bool fedBack = false;
        // Any cycle enables the check for every destination, and only sources at or after the
        // destination count. E.g. with the loop 2→7→2, cable 7→2 flags node 2, while 2→7 does not
        // flag node 7. Without a cycle all flags are cleared.
        for (int source = destination; cyclic && source < kNumNodes && ! fedBack; ++source)
            fedBack = isConnected (source, destination);
        feedbackInto[(size_t) destination].store (fedBack, relaxed);
    }
}

bool RoutingMatrix::hasCycle() const
{
    // visited covers every search and onStack the current path; reaching a node still on the path
    // closes a cycle, a self-cable included.
    std::array<bool, kNumNodes> visited {};
    std::array<bool, kNumNodes> onStack {};

    const auto visit = [&] (auto& self, int node) -> bool
    {
        visited[(size_t) node] = true;
        onStack[(size_t) node] = true;
        for (int next = 0; next < kNumNodes; ++next)
        {
            if (! isConnected (node, next))
                continue;
            if (! visited[(size_t) next])
            {
                if (self (self, next))
                    return true;
            }
            else if (onStack[(size_t) next])
            {
                return true;
            }
        }
        // Leaving the path: a later visit from another branch is no cycle through here.
        onStack[(size_t) node] = false;
        return false;
    };

    for (int node = 0; node < kNumNodes; ++node)
        if (! visited[(size_t) node] && visit (visit, node))
            return true;

    return false;
}

// Indices must lie in 0..10; unlike setConnection, nothing checks them here.
bool RoutingMatrix::isConnected (int source, int destination) const noexcept
{
    return connections[(size_t) source][(size_t) destination].load (relaxed);
}

RoutingMatrix::Cells RoutingMatrix::getConnections() const noexcept
{
    Cells cells {};
    for (int source = 0; source < kNumNodes; ++source)
        for (int destination = 0; destination < kNumNodes; ++destination)
            cells[(size_t) source][(size_t) destination] = isConnected (source, destination);
    return cells;
}

bool RoutingMatrix::isFeedbackInto (int destination) const noexcept
{
    return feedbackInto[(size_t) destination].load (relaxed);
}
} // namespace tubolix
