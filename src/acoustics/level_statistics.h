// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a signal's sound level over one record: the equivalent level and the sound exposure
// level, the F maximum and minimum (as `levels --interval 0` gives them), and the percentile levels Ln of
// the F- or S-weighted level sampled every 10 ms or oftener once its detector has settled from rest (five
// time constants, as for the minimum: F 0.625 s, S 5 s), the level exceeded n percent of that time,
// interpolated over the sorted samples. A-weighted for sound, Z-weighted for a unit that is not acoustic.
//
//     auto in = SignalInput::Open(path, options);
//     auto rows = MeasureLevelStatistics(*in, {TimeWeighting::Fast, {10, 50, 90}});
#pragma once

#include <string>
#include <vector>

#include "acoustics/signal_input.h"
#include "base/result.h"

namespace k470::acoustics {

// The longest period between the samples of the time-weighted level the percentiles are taken from.
constexpr double kStatisticsSamplePeriod = 0.01;
// The percentages when none are asked for: L1, L5, L10, L50, L90, L95, L99.
inline const std::vector<double> kDefaultStatisticsPercents = {1, 5, 10, 50, 90, 95, 99};

enum class StatisticsTimeWeighting { Fast, Slow };

struct LevelStatisticsRequest {
    StatisticsTimeWeighting timeWeighting = StatisticsTimeWeighting::Fast;
    std::vector<double> percents = kDefaultStatisticsPercents;  // each above 0 and below 100
};

struct StatisticRow {
    std::string quantity;  // "duration_s", "sample_period_s", "LAeq", "LAE", "LAFmax", "LAFmin", "LAF10", ...
    double value = 0.0;
};

// Reads the whole input. Fails when the analysis cannot take its rate or the input cannot be read.
Result<std::vector<StatisticRow>> MeasureLevelStatistics(SignalInput& input,
                                                         const LevelStatisticsRequest& request);

// "quantity,value\n" and one line per row (levels with two decimals, seconds with six digits).
std::string StatisticsCsv(const std::vector<StatisticRow>& rows);

}  // namespace k470::acoustics
