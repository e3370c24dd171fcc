// SPDX-License-Identifier: GPL-3.0-or-later
// What a report states about a device type: its standards, 0 dB reference and linear unit, the level it
// plots by default, the symbols of its figures, the nominal band labels, and the percentile levels of a
// set of values; the date and duration texts.
#include "views/report_facts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace k470::views {
namespace {

using S = ReportStandard;

TEST(ReportFacts, EachGroupNamesItsStandardsAndReference) {
    struct Case {
        DeviceType type;
        std::vector<S> standards;
        const char* reference;
        double value;
        const char* unit;
        bool linear;
    };
    const Case cases[] = {
        {3, {S::SoundLevelMeter, S::BandFilters}, "dB re 20 µPa", 2e-5, "Pa", false},
        {1, {S::VibrationMeter, S::WholeBody}, "dB re 1 µm/s²", 1e-6, "m/s²", true},
        {5, {S::VibrationMeter, S::HandArm}, "dB re 1 µm/s²", 1e-6, "m/s²", true},
        {6, {S::InfrasoundG, S::BandFilters}, "dB re 20 µPa", 2e-5, "Pa", false},
        {22, {}, "dB re 0.1 V/m", 0.1, "V/m", true},
        {23, {}, "dB re 1 mA/m", 0.001, "A/m", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ReportStandards(c.type), c.standards);
        const ReportReference r = ReferenceOf(c.type);
        EXPECT_EQ(r.text, c.reference);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.unit, c.unit);
        EXPECT_EQ(r.linearFigures, c.linear);
    }
    EXPECT_TRUE(ReportStandards(24).empty());
}

TEST(ReportFacts, LinearValuesFromDecibels) {
    // 120 dB re 1 µm/s² is 1 m/s²; 0 dB is the reference; 20 dB is ten times it.
    EXPECT_NEAR(LinearValue(120.0, 1e-6), 1.0, 1e-12);
    EXPECT_NEAR(LinearValue(0.0, 0.1), 0.1, 1e-15);
    EXPECT_NEAR(LinearValue(94.0, 2e-5), 1.0024, 1e-4);
    const std::pair<double, const char*> texts[] = {
        {1.0, "1.00 m/s²"},      {0.0316228, "0.0316 m/s²"}, {123.456, "123 m/s²"},
        {0.09996, "0.100 m/s²"}, {9.9996, "10.0 m/s²"},      {0.0, "0 m/s²"},
    };
    for (const auto& [value, text] : texts) EXPECT_EQ(LinearValueText(value, "m/s²"), text) << value;
}

TEST(ReportFacts, DefaultLevelIsEachGroupsOverallValue) {
    struct Case {
        DeviceType type;
        LevelSelection level;
        const char* symbol;
    };
    const Case cases[] = {
        {3, {2, 3, 1, 0}, "LAF"},                 // weighted, Fast, A
        {7, {1, 3, 0, 0}, "LAF"},                 // ultrasound: its one weighting is A
        {4, {2, 9, 7, 0}, "aw (Wk)"},             // whole-body: Leq of Wk, the eighth weighting
        {5, {2, 9, 1, 0}, "ahw (Wh)"},            // hand-arm: Leq of Wh
        {1, {2, 9, 7, 0}, "aw (Wk), channel 1"},  // three channels: the first
        {6, {2, 6, 2, 0}, "LGeq"},                // infrasound: Leq of G, the third weighting
        {22, {1, 0, 0, 0}, "E"},                  // electric field: the wide band, Fast
        {23, {1, 0, 0, 0}, "H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(DefaultReportLevel(c.type), c.level);
        EXPECT_EQ(LevelSymbol(c.type, c.level), c.symbol);
    }
    // A band level has no symbol of its own: its choice names.
    EXPECT_EQ(LevelSymbol(3, {1, 9, 16, 0}), "1/3 octaves, Leq, 1.0k Hz");
}

TEST(ReportFacts, FiguresOfEachGroup) {
    struct Case {
        DeviceType type;
        int channel;
        std::vector<std::string> symbols;
        std::vector<FigureRole> roles;
    };
    using R = FigureRole;
    const Case cases[] = {
        {3, 0, {"LAeq,T", "LAFmax", "LCpeak"}, {R::EnergyAverage, R::Maximum, R::Peak}},
        {4, 0, {"aw,T (Wk)", "aw,max 1 s (Wk)", "aw,peak (Wk)"}, {R::EnergyAverage, R::Maximum, R::Peak}},
        {2,
         1,
         {"ahw,T (Wh), channel 2", "ahw,max 1 s (Wh), channel 2", "ahw,peak (Wh), channel 2"},
         {R::EnergyAverage, R::Maximum, R::Peak}},
        {6, 0, {"LGeq,T", "LGSmax"}, {R::EnergyAverage, R::Maximum}},
        {22, 0, {"E,T", "Emax"}, {R::EnergyAverage, R::Maximum}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<std::string> symbols;
        std::vector<FigureRole> roles;
        for (const ReportFigurePlan& p : ReportFigurePlans(c.type, c.channel)) {
            symbols.push_back(p.symbol);
            roles.push_back(p.role);
            EXPECT_EQ(p.level.channel, c.channel);
            EXPECT_FALSE(p.levelName.empty());
        }
        EXPECT_EQ(symbols, c.symbols);
        EXPECT_EQ(roles, c.roles);
    }
    // The names say weighting and time weighting.
    EXPECT_EQ(ReportFigurePlans(3, 0)[1].levelName, "Weighted levels, Fast max, A");
    EXPECT_TRUE(ReportFigurePlans(24, 0).empty());
}

TEST(ReportFacts, NominalBandLabels) {
    // Sound level meter: 1/3 octaves from 25 Hz, octaves labelled by their middle third from 31.5 Hz.
    const auto thirds = NominalBandLabels(3, 1);
    ASSERT_EQ(thirds.size(), 30u);
    const std::pair<size_t, const char*> at[] = {{0, "25"},  {1, "31.5"},   {4, "63"},  {16, "1k"},
                                                 {19, "2k"}, {27, "12.5k"}, {29, "20k"}};
    for (const auto& [i, label] : at) EXPECT_EQ(thirds[i], label) << i;
    EXPECT_EQ(NominalBandLabels(3, 0),
              (std::vector<std::string>{"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"}));
    // Whole-body vibration from 0.8 Hz; the ultrasound meter up to 31.5 kHz.
    EXPECT_EQ(NominalBandLabels(4, 1).front(), "0.8");
    EXPECT_EQ(NominalBandLabels(7, 0)[28], "31.5k");
    // The field meters' bands are no 1/3-octave bands: their own frequencies.
    const auto field = NominalBandLabels(22, 0);
    EXPECT_EQ(field[0], "16.7");
    EXPECT_EQ(field[1], "25");
}

TEST(ReportFacts, PercentilesInterpolateBetweenTheSortedValues) {
    const int percents[] = {10, 50, 90, 95};
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<double> levels;  // L10, L50, L90, L95
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one value", {72.3}, {72.3, 72.3, 72.3, 72.3}},
        // A level inside a 0.5 dB class: class edges would answer above the largest value.
        {"all alike", {72.3, 72.3, 72.3}, {72.3, 72.3, 72.3, 72.3}},
        {"two values", {60, 70}, {69, 65, 61, 60.5}},
        {"eleven steps, unsorted", {50, 0, 100, 10, 90, 20, 80, 30, 70, 40, 60}, {90, 50, 10, 5}},
        {"halves", {60, 60, 60, 60, 70, 70, 70, 70}, {70, 65, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = InterpolatedPercentiles(c.values, percents);
        ASSERT_EQ(got.size(), c.levels.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].percent, percents[i]);
            EXPECT_NEAR(got[i].level, c.levels[i], 1e-9) << "L" << percents[i];
        }
    }
}

TEST(ReportFacts, DateAndDurationTexts) {
    EXPECT_EQ(IsoDateTimeText({2026, 6, 8, 8, 5, 0}), "2026-06-08 08:05:00");
    const std::pair<double, const char*> durations[] = {
        {0, "0:00:00"}, {59.96, "0:01:00"}, {3661, "1:01:01"}, {93600, "26:00:00"}, {0.5, "0:00:00.5"},
    };
    for (const auto& [seconds, text] : durations) EXPECT_EQ(DurationText(seconds), text) << seconds;
}

}  // namespace
}  // namespace k470::views
