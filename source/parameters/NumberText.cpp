#include "parameters/NumberText.h"

#include <charconv>
#include <cmath>

namespace tubolix
{
std::optional<NumberPrefix> readNumberPrefix (std::string_view text) noexcept
{
    // from_chars takes a minus sign only: a plus sign is skipped, unless another sign follows it.
    const auto plus = text.size() > 1 && text[0] == '+' && text[1] != '-' ? std::size_t { 1 } : std::size_t { 0 };
    const auto* const first = text.data() + plus;
    double value = 0.0;
    const auto [end, error] = std::from_chars (first, text.data() + text.size(), value);
    if (error != std::errc {} || ! std::isfinite (value))
        return {};
    return NumberPrefix { value, plus + (std::size_t) (end - first) };
}
} // namespace tubolix
