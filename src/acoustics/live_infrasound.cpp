// SPDX-License-Identifier: GPL-3.0-or-later
#include "acoustics/live_infrasound.h"

#include <limits>

namespace k470::acoustics {

namespace {

constexpr size_t kG = 2;  // the G row of InfrasoundInterval::weighted

}  // namespace

Result<LiveInfrasound> LiveInfrasound::Create(const MeasurementContext& context, double startSeconds) {
    auto analyser = InfrasoundAnalyser::Create(context, 0.0);
    if (!analyser) return analyser.error();
    LiveInfrasound l(std::move(*analyser), context);
    l.startSeconds_ = startSeconds;
    return l;
}

void LiveInfrasound::process(std::span<const double> samples) {
    if (samples.empty()) return;
    // One interval from the start: the analyser never closes it by itself.
    (void)analyser_.process(samples, [](const InfrasoundInterval&) { return Status{}; });
}

void LiveInfrasound::reset() {
    (void)analyser_.finish([](const InfrasoundInterval&) { return Status{}; });
}

InfrasoundInterval LiveInfrasound::levels() const {
    InfrasoundInterval v = analyser_.current();
    v.startSeconds += startSeconds_;
    return v;
}

std::string LiveInfrasound::csv() const {
    std::string out = InfrasoundCsvHeader();
    AppendInfrasoundCsvRows(out, levels(), analyser_.bandIds());
    return out;
}

LiveReadout LiveInfrasound::readout() const {
    const InfrasoundInterval v = levels();
    LiveReadout r;
    r.main = Weighting::Z;  // the chart's bands are unweighted, as the infrasound records hold them
    r.peakWeighting = Weighting::Z;
    r.symbols = {"LGS", "LGeq", "LGSmax", "LGES"};
    const double none = -std::numeric_limits<double>::infinity();
    const bool started = v.durationSeconds > 0.0 && v.weighted[kG];
    r.fast = started ? v.weighted[kG]->slow : none;
    r.leq = started ? v.weighted[kG]->leq : none;
    r.fastMax = started ? v.weighted[kG]->slowMax : none;
    r.peak = started ? v.weighted[kG]->eslow : none;
    const std::vector<BandId>& ids = analyser_.bandIds();
    for (size_t i = 0; i < ids.size() && i < v.bands.size(); ++i) {
        if (ids[i].set != BandSet::Third) continue;
        r.bands.push_back(ids[i]);
        r.bandLeq.push_back(started ? v.bands[i].leq : std::numeric_limits<double>::quiet_NaN());
    }
    r.seconds = v.durationSeconds;
    return r;
}

}  // namespace k470::acoustics
