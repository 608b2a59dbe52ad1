#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tubolix::test
{
// Pixels of a region of the X screen, row by row, as 0xAARRGGBB. The browser draws into a window
// of its own process, which only the X server can show us together with the editor around it.
struct ScreenPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

std::optional<ScreenPixels> captureScreenRegion (int x, int y, int width, int height);
} // namespace tubolix::test
