#pragma once

#include "circuit/NodeIndex.h"

#include <array>
#include <atomic>

namespace tubolix
{
// The patchbay: which signal point feeds which (row = source, column = destination), whether
// the cables form a loop, and which destinations receive from their own or a later position.
// Changed on the message thread and read by the audio thread: every field is an atomic, so a
// block that overlaps a change sees some old and some new cells but never blocks.
class RoutingMatrix
{
public:
    using Cells = std::array<std::array<bool, kNumNodes>, kNumNodes>;

    RoutingMatrix();

    void setConnection (int source, int destination, bool enabled);
    void clearConnections();
    void replaceConnections (const Cells& cells);
    void updateFeedback();
    bool hasCycle() const;

    bool isConnected (int source, int destination) const noexcept;
    Cells getConnections() const noexcept;
    int getConnectionCount() const noexcept { return connectionCount.load (std::memory_order_relaxed); }
    bool isValid() const noexcept { return valid.load (std::memory_order_relaxed); }
    bool hasFeedback() const noexcept { return feedback.load (std::memory_order_relaxed); }
    bool isFeedbackInto (int destination) const noexcept;

private:
    std::array<std::array<std::atomic<bool>, kNumNodes>, kNumNodes> connections {};
    std::array<std::atomic<bool>, kNumNodes> feedbackInto {};
    std::atomic<int> connectionCount { 0 };
    std::atomic<bool> valid { true };
    std::atomic<bool> feedback { false };
};
} // namespace tubolix
