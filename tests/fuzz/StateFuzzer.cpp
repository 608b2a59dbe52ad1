// libFuzzer target: saved-state blocks as a host hands them to setStateInformation.
#include "FuzzFixture.h"

#include <cstdint>
#include <limits>

// libFuzzer's entry point, declared as its own header would.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;
    auto& processor = tubolix::fuzz::processor();
    processor.setStateInformation (data, (int) size);
    tubolix::fuzz::checkConsistent (processor);
    return 0;
}
