#pragma once

#include <array>
#include <atomic>
#include <vector>

namespace tubolix
{
// Which MIDI controller (CC number) moves which parameter, on every channel alike: a foot controller
// sends on whatever channel it was set to, and one amplifier listens to one controller. A controller
// moves at most one parameter and a parameter follows at most one controller. Parameters are named
// by their place in the parameter table. Learning: the message thread names a parameter, and the
// first controller that arrives (on the audio thread) is bound to it. Every cell is an atomic, so
// both threads read and change the table without waiting for each other.
class MidiBindings
{
public:
    static constexpr int kNumControllers = 128;
    static constexpr int kNone = -1;

    struct Binding
    {
        int controller = 0;
        int parameterIndex = 0;
        bool operator== (const Binding&) const = default;
    };

    MidiBindings();

    // Bank Select (0 and 32) and the channel mode messages (120 to 127) never move a parameter.
    static bool isLearnable (int controller) noexcept;

    // Binds, dropping the controller's and the parameter's earlier bindings. An unlearnable
    // controller or a parameter outside the table changes nothing.
    void bind (int controller, int parameterIndex) noexcept;
    void unbindParameter (int parameterIndex) noexcept;
    void clear() noexcept;
    // The bindings, controllers ascending; replace takes such a list (later entries win).
    std::vector<Binding> list() const;
    void replace (const std::vector<Binding>& bindings) noexcept;

    int parameterFor (int controller) const noexcept;
    int controllerFor (int parameterIndex) const noexcept;

    void startLearning (int parameterIndex) noexcept;
    void cancelLearning() noexcept;
    int learningParameter() const noexcept { return learning.load (std::memory_order_relaxed); }
    // Audio thread: binds the parameter waiting to learn to this controller; false when none waits
    // or the controller is not learnable.
    bool learn (int controller) noexcept;

private:
    std::array<std::atomic<int>, kNumControllers> parameterOfController;
    std::atomic<int> learning { kNone };
};
} // namespace tubolix
