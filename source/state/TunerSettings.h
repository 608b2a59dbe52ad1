#pragma once

#include <atomic>

namespace tubolix
{
// What the player sets on the tuner, kept with the session rather than as parameters: the pitch
// of A4 the notes are named against, and whether the output falls silent while the tuner is open.
// Neither is something a host should automate or a preset should carry. Any thread reads them.
class TunerSettings
{
public:
    static constexpr float kDefaultReferenceHz = 440.0f;
    static constexpr float kLowestReferenceHz = 415.0f;
    static constexpr float kHighestReferenceHz = 466.0f;

    float getReferenceHz() const noexcept { return referenceHz.load (std::memory_order_relaxed); }
    // Held inside the range; a value that is not a number changes nothing. Answers the value taken.
    float setReferenceHz (float hz) noexcept;

    bool getMuteWhileTuning() const noexcept { return muteWhileTuning.load (std::memory_order_relaxed); }
    void setMuteWhileTuning (bool mute) noexcept { muteWhileTuning.store (mute, std::memory_order_relaxed); }

    void reset() noexcept;

private:
    std::atomic<float> referenceHz { kDefaultReferenceHz };
    std::atomic<bool> muteWhileTuning { false };
};
} // namespace tubolix
