#pragma once

#include "circuit/BlockMath.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

namespace tubolix::test
{
// Runs a check once with each instruction set that both the processor and the build have, and
// returns to the best one afterwards.
class EveryInstructionSet
{
public:
    ~EveryInstructionSet() { hwy::SetSupportedTargetsForTest (0); }

    template<class Check>
    void run (const Check& check)
    {
        for (const auto target : hwy::SupportedAndGeneratedTargets())
        {
            hwy::SetSupportedTargetsForTest (target);
            SCOPED_TRACE (hwy::TargetName (target));
            ASSERT_STREQ (blockmath::instructionSet(), hwy::TargetName (target));
            check();
        }
    }
};

// How far the vectorised functions may stray from the same arithmetic with the C library's tanhf.
inline constexpr float kRelativeBound = 1.0e-5f;
inline constexpr float kAbsoluteBound = 1.0e-6f;

inline float boundAround (float expected)
{
    return kRelativeBound * std::abs (expected) + kAbsoluteBound;
}
} // namespace tubolix::test
