// SPDX-License-Identifier: GPL-3.0-or-later
// Percentile levels of a set of values: the value exceeded by n percent of them (Ln in acoustics).
#pragma once

#include <span>

namespace k470 {

// The value that n percent of the values exceed, interpolated linearly over the values sorted ascending
// (not empty): n = 0 gives the largest, n = 100 the least, so Ln never lies outside the values.
double ExceededValue(std::span<const double> sortedAscending, double percent);

}  // namespace k470
