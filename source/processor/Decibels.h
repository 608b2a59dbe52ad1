#pragma once

#include <cmath>

namespace tubolix
{
// Everything the editor shows in decibels bottoms out at -60 dB: silence, empty blocks and
// undefined quotients never reach the page as NaN or minus infinity.
inline constexpr float kDisplayFloorDb = -60.0f;

inline float toDisplayDecibels (float linear) noexcept
{
    if (! (linear > 0.0f))
        return kDisplayFloorDb;
    const auto decibels = 20.0f * std::log10 (linear);
    return decibels > kDisplayFloorDb ? decibels : kDisplayFloorDb;
}
} // namespace tubolix
