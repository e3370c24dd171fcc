// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/report_facts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/number_format.h"
#include "base/statistics.h"
#include "data/family_bands.h"
#include "data/record_layout.h"
#include "data/reference_values.h"
#include "export/report.h"
#include "views/level_views.h"

namespace k470::views {

namespace {

// The parameter of a table whose fixed row name is name, when the type's table has it.
std::optional<int> parameterNamed(DeviceType type, int table, const char* name) {
    std::span<const char* const> names;
    switch (resultGroup(type)) {
        case ResultGroup::SoundLevel:
        case ResultGroup::Ultrasound:
            names = kSoundParameterNames;
            break;
        case ResultGroup::Infrasound:
            names = kInfraParameterNames;
            break;
        case ResultGroup::FieldStrength:
            names = kFieldParameterNames;
            break;
        default:
            return std::nullopt;
    }
    for (size_t p = 0; p < names.size(); ++p)
        if (std::strcmp(names[p], name) == 0 && isLevelChoice(type, {table, static_cast<int>(p), 0, 0}))
            return static_cast<int>(p);
    return std::nullopt;
}

// The vibration parameter of a row word (the weighted table's numbering).
int vibrationParameter(Word w) {
    const auto at = std::find(kVibrationParameterWords.begin(), kVibrationParameterWords.end(), w);
    return static_cast<int>(at - kVibrationParameterWords.begin());
}

// The weighted level of a parameter and weighting name, when the type records it.
std::optional<LevelSelection> weightedLevel(DeviceType type, std::optional<int> parameter,
                                            const std::string& weighting, int channel) {
    const auto table = TableOfKind(type, LevelTableKind::Weighted);
    if (!table || !parameter) return std::nullopt;
    for (const LevelChoice& band : levelBandChoices(type, *table))
        if (weightingName(type, band.number) == weighting) {
            const LevelSelection s{*table, *parameter, band.number, channel};
            if (isLevelChoice(type, s)) return s;
        }
    return std::nullopt;
}

std::optional<LevelSelection> namedLevel(DeviceType type, const char* parameter, const std::string& weighting,
                                         int channel) {
    const auto table = TableOfKind(type, LevelTableKind::Weighted);
    if (!table) return std::nullopt;
    return weightedLevel(type, parameterNamed(type, *table, parameter), weighting, channel);
}

// The frequency weighting of a type's overall vibration value.
std::string vibrationWeighting(DeviceType type) {
    return recordLayout(type).wholeBody ? "Wk" : "Wh";
}

std::optional<LevelSelection> vibrationLevel(DeviceType type, Word parameter, int channel) {
    return weightedLevel(type, vibrationParameter(parameter), vibrationWeighting(type), channel);
}

bool isMagnetic(DeviceType type) {
    return resultGroup(type) == ResultGroup::FieldStrength &&
           zeroDbReference(type) == kReferenceMagneticField;
}

// "L" notation of a weighted sound or infrasound level: weighting, then time weighting or Leq or peak.
std::optional<std::string> soundSymbol(const std::string& parameter, const std::string& w) {
    static constexpr std::pair<const char*, const char*> kNotation[] = {
        {"Slow", "S"},        {"Slow min", "Smin"}, {"Slow max", "Smax"}, {"Fast", "F"},
        {"Fast min", "Fmin"}, {"Fast max", "Fmax"}, {"Imp", "I"},         {"Imp min", "Imin"},
        {"Imp max", "Imax"},  {"Leq", "eq"},        {"Peak", "peak"}};
    for (const auto& [name, suffix] : kNotation)
        if (parameter == name) return "L" + w + suffix;
    return std::nullopt;
}

std::optional<std::string> vibrationSymbol(DeviceType type, int parameter, const std::string& w) {
    const std::string a = recordLayout(type).wholeBody ? "aw" : "ahw";
    if (parameter == vibrationParameter(Word::VibrationLeq)) return a + " (" + w + ")";
    if (parameter == vibrationParameter(Word::Max1s)) return a + ",max 1 s (" + w + ")";
    if (parameter == vibrationParameter(Word::VibrationPk)) return a + ",peak (" + w + ")";
    return std::nullopt;
}

std::optional<std::string> fieldSymbol(DeviceType type, int parameter) {
    const std::string q = isMagnetic(type) ? "H" : "E";
    static constexpr const char* kSuffix[] = {"", "min", "max"};
    if (parameter < 0 || parameter > 2) return std::nullopt;
    return q + kSuffix[parameter];
}

std::string figureSymbol(DeviceType type, const LevelSelection& level, FigureRole role) {
    std::string s = LevelSymbol(type, level);
    if (role != FigureRole::EnergyAverage) return s;
    // The average over the measurement time T: ",T" after the symbol, before a weighting in brackets.
    const size_t bracket = s.find(" (");
    s.insert(bracket == std::string::npos ? s.size() : bracket, ",T");
    return s;
}

}  // namespace

std::optional<int> TableOfKind(DeviceType type, LevelTableKind kind) {
    const RecordLayout layout = recordLayout(type);
    for (int t = 0; t < layout.tableCount; ++t)
        if (layout.tables()[static_cast<size_t>(t)].kind == kind) return t;
    return std::nullopt;
}

std::vector<ReportStandard> ReportStandards(DeviceType type) {
    using S = ReportStandard;
    switch (resultGroup(type)) {
        case ResultGroup::SoundLevel:
        case ResultGroup::Ultrasound:
            return {S::SoundLevelMeter, S::BandFilters};
        case ResultGroup::Vibration:
            return {S::VibrationMeter, recordLayout(type).wholeBody ? S::WholeBody : S::HandArm};
        case ResultGroup::Infrasound:
            return {S::InfrasoundG, S::BandFilters};
        default:
            return {};
    }
}

ReportReference ReferenceOf(DeviceType type) {
    switch (resultGroup(type)) {
        case ResultGroup::Vibration:
            return {ReportQuantity::Acceleration, kReferenceAcceleration, "m/s²", "dB re 1 µm/s²", true};
        case ResultGroup::FieldStrength:
            if (isMagnetic(type))
                return {ReportQuantity::MagneticField, kReferenceMagneticField, "A/m", "dB re 1 mA/m", true};
            return {ReportQuantity::ElectricField, kReferenceElectricField, "V/m", "dB re 0.1 V/m", true};
        default:
            return {};
    }
}

double LinearValue(double level, double reference) {
    return reference * std::pow(10.0, level / 20.0);
}

std::string LinearValueText(double value, const std::string& unit) {
    int decimals = 0;
    if (value > 0.0) decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(value))));
    // Rounding may carry into the next decade (0.09996 -> 0.100): one decimal fewer then.
    const double scale = std::pow(10.0, decimals);
    if (decimals > 0 && std::round(value * scale) >= 1000.0) --decimals;
    return formatFixed(value, decimals) + " " + unit;
}

LevelSelection DefaultReportLevel(DeviceType type) {
    std::optional<LevelSelection> s;
    switch (resultGroup(type)) {
        case ResultGroup::SoundLevel:
        case ResultGroup::Ultrasound:
            s = namedLevel(type, "Fast", "A", 0);
            break;
        case ResultGroup::Vibration:
            s = vibrationLevel(type, Word::VibrationLeq, 0);
            break;
        case ResultGroup::Infrasound:
            s = namedLevel(type, "Leq", "G", 0);
            break;
        case ResultGroup::FieldStrength:
            s = namedLevel(type, "Fast", weightingName(type, 0), 0);
            break;
        default:
            break;
    }
    if (s) return *s;
    LevelSelection first;
    const auto tables = levelTableChoices(type);
    if (tables.empty()) return first;
    first.table = tables.front().number;
    const auto parameters = levelParameterChoices(type, first.table);
    if (!parameters.empty()) first.parameter = parameters.front().number;
    const auto bands = levelBandChoices(type, first.table);
    if (!bands.empty()) first.band = bands.front().number;
    return first;
}

std::string LevelSymbol(DeviceType type, const LevelSelection& level) {
    const auto weighted = TableOfKind(type, LevelTableKind::Weighted);
    std::optional<std::string> symbol;
    if (weighted && level.table == *weighted && isLevelChoice(type, level)) {
        const std::string w = weightingName(type, level.band);
        const std::string parameter =
            levelChoiceText(levelParameterChoices(type, level.table), level.parameter);
        switch (resultGroup(type)) {
            case ResultGroup::SoundLevel:
            case ResultGroup::Ultrasound:
            case ResultGroup::Infrasound:
                symbol = soundSymbol(parameter, w);
                break;
            case ResultGroup::Vibration:
                symbol = vibrationSymbol(type, level.parameter, w);
                break;
            case ResultGroup::FieldStrength:
                symbol = fieldSymbol(type, level.parameter);
                break;
            default:
                break;
        }
    }
    if (!symbol) return reportColumnName(type, level);
    if (isThreeChannelType(type))
        *symbol += ", " + lexicon().text(Word::Channel) + " " + std::to_string(level.channel + 1);
    return *symbol;
}

std::vector<ReportFigurePlan> ReportFigurePlans(DeviceType type, int channel) {
    std::vector<std::pair<FigureRole, std::optional<LevelSelection>>> levels;
    using R = FigureRole;
    switch (resultGroup(type)) {
        case ResultGroup::SoundLevel:
        case ResultGroup::Ultrasound:
            levels = {{R::EnergyAverage, namedLevel(type, "Leq", "A", channel)},
                      {R::Maximum, namedLevel(type, "Fast max", "A", channel)},
                      {R::Peak, namedLevel(type, "Peak", "C", channel)}};
            break;
        case ResultGroup::Vibration:
            levels = {{R::EnergyAverage, vibrationLevel(type, Word::VibrationLeq, channel)},
                      {R::Maximum, vibrationLevel(type, Word::Max1s, channel)},
                      {R::Peak, vibrationLevel(type, Word::VibrationPk, channel)}};
            break;
        case ResultGroup::Infrasound:
            levels = {{R::EnergyAverage, namedLevel(type, "Leq", "G", channel)},
                      {R::Maximum, namedLevel(type, "Slow max", "G", channel)}};
            break;
        case ResultGroup::FieldStrength: {
            const std::string wide = weightingName(type, 0);
            levels = {{R::EnergyAverage, namedLevel(type, "Fast", wide, channel)},
                      {R::Maximum, namedLevel(type, "Fast max", wide, channel)}};
            break;
        }
        default:
            break;
    }
    std::vector<ReportFigurePlan> plans;
    for (const auto& [role, level] : levels)
        if (level)
            plans.push_back({role, *level, figureSymbol(type, *level, role), reportColumnName(type, *level)});
    return plans;
}

std::vector<std::string> NominalBandLabels(DeviceType type, int table) {
    std::vector<std::string> labels;
    for (const LevelChoice& band : levelBandChoices(type, table)) {
        std::string label = band.text;
        if (label.ends_with(" Hz")) label.resize(label.size() - 3);
        const auto hz = bandCentreFrequency(type, table, band.number);
        if (hz && resultGroup(type) != ResultGroup::FieldStrength)
            for (const FamilyBand& f : familyBands())
                if (f.locatorHz == *hz) label = f.nominalLabel;
        labels.push_back(label);
    }
    return labels;
}

std::vector<ReportPercentile> InterpolatedPercentiles(std::vector<double> values,
                                                      std::span<const int> percents) {
    std::vector<ReportPercentile> out;
    if (values.empty()) return out;
    std::sort(values.begin(), values.end());
    for (int n : percents) out.push_back({n, ExceededValue(values, n)});
    return out;
}

std::string DurationText(double seconds) {
    const long long tenths = std::llround(std::max(0.0, seconds) * 10.0);
    const long long whole = tenths / 10;
    std::string s;
    appendInt(s, whole / 3600);
    s += ':';
    appendInt(s, whole / 60 % 60, 2);
    s += ':';
    appendInt(s, whole % 60, 2);
    if (tenths % 10 != 0) {
        s += '.';
        appendInt(s, tenths % 10);
    }
    return s;
}

}  // namespace k470::views
