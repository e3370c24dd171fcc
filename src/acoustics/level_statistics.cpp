// SPDX-License-Identifier: GPL-3.0-or-later
#include "acoustics/level_statistics.h"

#include <algorithm>
#include <cmath>

#include "acoustics/level_meter.h"
#include "acoustics/level_recorder.h"
#include "acoustics/measurement_context.h"
#include "base/number_format.h"
#include "base/statistics.h"

namespace k470::acoustics {

namespace {

// The percentage as the row's name writes it: "10", "2.5".
std::string percentName(double percent) {
    return formatGeneral(percent, 6);
}

}  // namespace

Result<std::vector<StatisticRow>> MeasureLevelStatistics(SignalInput& input,
                                                         const LevelStatisticsRequest& request) {
    const MeasurementContext context = ContextOf(input.description());
    const double rate = context.sampleRate;
    // No bands: only the weighted rows are wanted, and those do not depend on the bands.
    BandRequest noBands;
    noBands.thirds = noBands.octaves = false;
    auto analyser = LevelAnalyser::Create(
        rate, context.referenceValue, 0.0,
        context.acoustic() ? LevelWeightings::AcousticACZ : LevelWeightings::ZOnly, noBands);
    if (!analyser) return analyser.error();
    const Weighting main = context.acoustic() ? Weighting::A : Weighting::Z;
    const bool slow = request.timeWeighting == StatisticsTimeWeighting::Slow;
    // Whole samples per step, so that the level is sampled every 10 ms or oftener.
    const auto step = static_cast<size_t>(std::max(1.0, std::floor(kStatisticsSamplePeriod * rate)));
    std::vector<double> block(step);
    std::vector<double> sampled;
    // The detector rises from rest: its level counts once it has settled, as the minimum does.
    const double settle = LevelMeter::minimumSettleSeconds(slow ? TimeWeighting::Slow : TimeWeighting::Fast);
    uint64_t done = 0;
    const auto none = [](const IntervalLevels&) { return Status{}; };
    while (true) {
        auto got = input.read(block);
        if (!got) return got.error();
        if (*got == 0) break;
        if (Status s = analyser->process(std::span<const double>(block).first(*got), none); !s)
            return s.error();
        done += *got;
        if (*got < step || static_cast<double>(done) < settle * rate) continue;
        const IntervalLevels now = analyser->current();
        if (const auto& row = now.weightedRow(main)) sampled.push_back(slow ? row->slow : row->fast);
    }
    const IntervalLevels whole = analyser->current();
    const auto& row = whole.weightedRow(main);
    if (!row || !(whole.durationSeconds > 0.0)) return fail("The record holds no signal");
    const std::string m = main == Weighting::A ? "LA" : "LZ";
    std::vector<StatisticRow> rows;
    const auto add = [&rows](std::string quantity, double value) {
        rows.push_back({std::move(quantity), value});
    };
    add("duration_s", whole.durationSeconds);
    add("sample_period_s", static_cast<double>(step) / rate);
    add(m + "eq", row->leq);
    add(m + "E", row->leq + 10.0 * std::log10(whole.durationSeconds));
    add(m + "Fmax", row->fastMax);
    add(m + "Fmin", row->fastMin);
    std::sort(sampled.begin(), sampled.end());
    if (sampled.empty()) return fail("The record is shorter than the time weighting takes to settle");
    const std::string ln = m + (slow ? "S" : "F");
    for (double p : request.percents) add(ln + percentName(p), ExceededValue(sampled, p));
    return rows;
}

std::string StatisticsCsv(const std::vector<StatisticRow>& rows) {
    std::string out = "quantity,value\n";
    for (const StatisticRow& r : rows) {
        out += r.quantity;
        out += ',';
        if (r.quantity.ends_with("_s"))
            appendGeneral(out, r.value, 6);
        else
            appendFixed(out, r.value, 2);
        out += '\n';
    }
    return out;
}

}  // namespace k470::acoustics
