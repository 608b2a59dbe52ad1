/*
 * Maps each of the 128 controllers to a parameter index through a table of atomic cells read and
 * written with relaxed ordering, while one more atomic holds the parameter waiting to learn. bind
 * keeps a parameter in at most one cell by clearing every cell that holds it before storing, and
 * replace and learn both go through bind, so its checks and that rule hold for them too.
 */
#include "state/MidiBindings.h"

#include "parameters/ParameterTable.h"

namespace tubolix
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int kBankSelect = 0;
constexpr int kBankSelectFine = 32;
constexpr int kFirstChannelModeMessage = 120;

bool isParameterIndex (int index) noexcept
{
    return index >= 0 && index < (int) Parameters::all.size();
}
} // namespace

MidiBindings::MidiBindings()
{
    for (auto& cell : parameterOfController)
        cell.store (kNone, relaxed);
}

bool MidiBindings::isLearnable (int controller) noexcept
{
    return controller >= 0 && controller < kFirstChannelModeMessage && controller != kBankSelect
           && controller != kBankSelectFine;
}

void MidiBindings::bind (int controller, int parameterIndex) noexcept
{
    if (! isLearnable (controller) || ! isParameterIndex (parameterIndex))
        return;
    // For example, with parameter 3 on controller 7, bind (20, 3) empties cell 7 and then stores 3
    // in cell 20; the controller's own earlier parameter is simply overwritten.
    for (auto& cell : parameterOfController)
        if (cell.load (relaxed) == parameterIndex)
            cell.store (kNone, relaxed);
    parameterOfController[(size_t) controller].store (parameterIndex, relaxed);
}

void MidiBindings::unbindParameter (int parameterIndex) noexcept
{
    for (auto& cell : parameterOfController)
        if (cell.load (relaxed) == parameterIndex)
            cell.store (kNone, relaxed);
}

void MidiBindings::clear() noexcept
{
    for (auto& cell : parameterOfController)
        cell.store (kNone, relaxed);
    learning.store (kNone, relaxed);
}

std::vector<MidiBindings::Binding> MidiBindings::list() const
{
    std::vector<Binding> bindings;
    for (int controller = 0; controller < kNumControllers; ++controller)
        if (const auto parameterIndex = parameterFor (controller); parameterIndex != kNone)
            bindings.push_back ({ controller, parameterIndex });
    return bindings;
}

void MidiBindings::replace (const std::vector<Binding>& bindings) noexcept
{
    for (auto& cell : parameterOfController)
        cell.store (kNone, relaxed);
    // Each entry goes through bind, so unlearnable or unknown entries are dropped, and of {7, 3}
    // followed by {20, 3} only controller 20 keeps parameter 3.
    for (const auto& binding : bindings)
        bind (binding.controller, binding.parameterIndex);
    learning.store (kNone, relaxed);
}

int MidiBindings::parameterFor (int controller) const noexcept
{
    if (controller < 0 || controller >= kNumControllers)
        return kNone;
    return parameterOfController[(size_t) controller].load (relaxed);
}

int MidiBindings::controllerFor (int parameterIndex) const noexcept
{
    for (int controller = 0; controller < kNumControllers; ++controller)
        if (parameterFor (controller) == parameterIndex)
            return controller;
    return kNone;
}

void MidiBindings::startLearning (int parameterIndex) noexcept
{
    learning.store (isParameterIndex (parameterIndex) ? parameterIndex : kNone, relaxed);
}

void MidiBindings::cancelLearning() noexcept
{
    learning.store (kNone, relaxed);
}

bool MidiBindings::learn (int controller) noexcept
{
    if (! isLearnable (controller) || learning.load (relaxed) == kNone)
        return false;
    // The exchange claims the waiting parameter once: if another call took or cancelled it since
    // the load above, this one sees kNone and binds nothing.
    const auto parameterIndex = learning.exchange (kNone, relaxed);
    if (parameterIndex == kNone)
        return false;
    bind (controller, parameterIndex);
    return true;
}
} // namespace tubolix
