// libFuzzer target: the text of a preset file, parsed as Presets::loadFromFile parses it and applied.
#include "FuzzFixture.h"
#include "state/PresetFiles.h"

#include <cstdint>

// libFuzzer's entry point, declared as its own header would.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = tubolix::fuzz::processor();
    if (const auto document = tubolix::parsePresetDocument (data, size))
        processor.getPresets().loadPresetDocument (*document);
    tubolix::fuzz::checkConsistent (processor);
    return 0;
}
