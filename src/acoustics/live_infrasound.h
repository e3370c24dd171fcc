// SPDX-License-Identifier: GPL-3.0-or-later
// The infrasound levels of a flowing signal as an infrasound meter shows them (ISO 7196): the G-weighted
// Slow level now, the G-weighted equivalent level and Slow maximum since the start (or the last reset), the
// G-weighted ESlow level now, and the equivalent level of every 1/3-octave band of the infrasound group
// (1.6 Hz .. 315 Hz) since then. They are the levels of the infrasound command over the same samples (one
// InfrasoundAnalyser interval from the start), so the page copies them as its CSV.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "acoustics/infrasound_levels.h"
#include "acoustics/live_levels.h"

namespace k470::acoustics {

class LiveInfrasound : public LiveMeter {
  public:
    // startSeconds: where in its record the signal starts (the CSV's start). Fails for a rate outside
    // 2..48 kHz.
    static Result<LiveInfrasound> Create(const MeasurementContext& context, double startSeconds = 0.0);

    const MeasurementContext& context() const override { return context_; }
    void process(std::span<const double> samples) override;
    void reset() override;
    LiveReadout readout() const override;
    std::string csv() const override;

  private:
    LiveInfrasound(InfrasoundAnalyser analyser, MeasurementContext context)
        : analyser_(std::move(analyser)), context_(std::move(context)) {}
    // The levels since the start, timed from the start of the record.
    InfrasoundInterval levels() const;
    InfrasoundAnalyser analyser_;
    MeasurementContext context_;
    double startSeconds_ = 0.0;
};

}  // namespace k470::acoustics
