// SPDX-License-Identifier: GPL-3.0-or-later
// What a measurement report states about the records of a device type, whatever the records hold: the
// standards the type's measurements follow, the 0 dB reference of its quantity and the unit of its linear
// values, the level plotted unless told otherwise, the figures of the summary (one energy average, the
// largest maximum and peak) with their symbols, the nominal labels of its bands, and the percentile levels
// of a set of values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/device_type.h"
#include "data/dos_date_time.h"
#include "data/record_layout.h"
#include "export/level_locator.h"

namespace k470::views {

// The standards a report names for the type's measurements.
enum class ReportStandard {
    SoundLevelMeter,  // IEC 61672-1, class 1: frequency and time weightings of the sound levels
    BandFilters,      // IEC 61260-1, class 1: the octave and 1/3-octave band filters
    VibrationMeter,   // ISO 8041-1: the human-vibration meter and its frequency weightings
    WholeBody,        // ISO 2631-1: whole-body vibration
    HandArm,          // ISO 5349-1: hand-transmitted vibration
    InfrasoundG,      // ISO 7196: the G weighting of infrasound
};

// None for the field meters (their quantity is named instead) and for a type without decoded levels.
std::vector<ReportStandard> ReportStandards(DeviceType type);

enum class ReportQuantity { SoundPressure, Acceleration, ElectricField, MagneticField };

// The quantity of a type's levels: the linear value of 0 dB in its unit, "dB re 20 µPa" as the report
// writes it, and whether the report gives its figures as linear values too (vibration in m/s², the field
// meters in V/m or A/m).
struct ReportReference {
    ReportQuantity quantity = ReportQuantity::SoundPressure;
    double value = 2e-5;
    std::string unit = "Pa";
    std::string text = "dB re 20 µPa";
    bool linearFigures = false;
};
ReportReference ReferenceOf(DeviceType type);

// The linear value of a level in dB re reference: reference · 10^(L/20).
double LinearValue(double level, double reference);
// A linear value with three significant digits and no exponent, and its unit: "0.0316 m/s²".
std::string LinearValueText(double value, const std::string& unit);

// The table of a kind in the level locator's numbering, when the type's layout has one.
std::optional<int> TableOfKind(DeviceType type, LevelTableKind kind);

// The level a report plots unless told otherwise: the A-weighted fast level of the sound level meters;
// the weighted Leq of vibration (Wk whole-body, Wh hand-arm) and of infrasound (G); the field meters'
// wide-band fast level; else the first level the type offers.
LevelSelection DefaultReportLevel(DeviceType type);

// The short name of a level in the notation of its standard where it has one ("LAF", "LCpeak", "LGeq",
// "aw (Wk)", "Emax"); the level's choice names otherwise ("1/3 octaves, Leq, 1.0k Hz").
std::string LevelSymbol(DeviceType type, const LevelSelection& level);

// What a figure of the summary is.
enum class FigureRole {
    EnergyAverage,  // 10 lg of the mean of 10^(L/10) of the records' level over the measurement period
    Maximum,        // the largest of the records' maximum
    Peak,           // the largest of the records' peak
};

// A figure the summary shows for a type, with the record level it is taken from (on the channel asked
// for): its symbol ("LAeq,T", "LAFmax", "LCpeak") and the level's choice names, which say its weighting
// and time weighting ("Weighted levels, Fast max, A").
struct ReportFigurePlan {
    FigureRole role = FigureRole::EnergyAverage;
    LevelSelection level;
    std::string symbol;
    std::string levelName;
};
std::vector<ReportFigurePlan> ReportFigurePlans(DeviceType type, int channel);

// The nominal labels of IEC 61260-1 for the bands of a band table ("31.5", "63", "1k", "12.5k"); the
// field meters' bands, which are no 1/3-octave bands, keep their frequencies ("16.7", "25", ...).
std::vector<std::string> NominalBandLabels(DeviceType type, int table);

// LN for each percentage N: the level exceeded by N % of the values, interpolated linearly between
// neighbours of the values sorted in rising order (at position (1 - N/100) · (count - 1)); so LN lies
// between the least and largest value, and falls as N rises. Empty for no values.
struct ReportPercentile {
    int percent = 0;
    double level = 0.0;  // dB
};
std::vector<ReportPercentile> InterpolatedPercentiles(std::vector<double> values,
                                                      std::span<const int> percents);

// Dates are IsoDateTimeText (data/dos_date_time.h) in every language.
// A length of time as "H:MM:SS" (hours beyond 24 as they are: "26:00:00"), with tenths when they are not 0.
std::string DurationText(double seconds);

}  // namespace k470::views
