// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/statistics.h"

#include <algorithm>
#include <cmath>

namespace k470 {

double ExceededValue(std::span<const double> sorted, double percent) {
    if (sorted.empty()) return 0.0;
    const double last = static_cast<double>(sorted.size() - 1);
    const double position = std::clamp(1.0 - percent / 100.0, 0.0, 1.0) * last;
    const auto below = static_cast<size_t>(std::floor(position));
    const size_t above = std::min(below + 1, sorted.size() - 1);
    const double share = position - static_cast<double>(below);
    return sorted[below] + share * (sorted[above] - sorted[below]);
}

}  // namespace k470
