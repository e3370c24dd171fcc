// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/signal_input_args.h"

#include <algorithm>
#include <cmath>

#include "acoustics/acoustics_words.h"
#include "base/number_format.h"
#include "cli/signal_cli_support.h"
#include "data/signal_limits.h"

namespace k470::cli {

std::optional<int> parseCountFromOne(std::string_view text) {
    double v = 0.0;
    if (!parseDouble(text, v) || v < 1.0 || v > 1e6 || v != std::floor(v)) return std::nullopt;
    return static_cast<int>(v);
}

namespace {

constexpr std::string_view kShared[] = {"--channel", "--record", "--records",    "--start",
                                        "--length",  "--scale",  "--calibration"};

Result<double> number(const ParsedArgs& p, std::string_view name, bool positive) {
    const std::string text = p.value(name);
    double v = 0.0;
    if (!parseDouble(text, v) || !std::isfinite(v) || (positive ? !(v > 0.0) : v < 0.0))
        return fail(std::string(name) + " takes a " + (positive ? "positive" : "non-negative") +
                    " number, not '" + text + "'");
    return v;
}

Result<int> counting(const ParsedArgs& p, std::string_view name) {
    const std::string text = p.value(name);
    const auto v = parseCountFromOne(text);
    if (!v) return fail(std::string(name) + " takes a number from 1, not '" + text + "'");
    return *v;
}

Result<acoustics::CalibrationSource> calibration(const std::string& text) {
    acoustics::CalibrationSource c;
    c.path = text;
    const size_t colon = text.rfind(':');
    double level = 0.0;
    if (colon != std::string::npos && parseDouble(text.substr(colon + 1), level)) {
        if (!std::isfinite(level))
            return fail("--calibration: the level must be a number, not '" + text + "'");
        if (Status ok = checkCalibrationLevel(level); !ok) return ok.error();
        c.path = text.substr(0, colon);
        c.level = level;
    }
    if (c.path.empty()) return fail("--calibration needs a file");
    return c;
}

}  // namespace

std::vector<std::string_view> signalInputOptions(std::initializer_list<std::string_view> own) {
    std::vector<std::string_view> all(std::begin(kShared), std::end(kShared));
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

Result<SignalInputArgs> readSignalInputArgs(const ParsedArgs& p) {
    SignalInputArgs a;
    if (p.has("--channel")) {
        auto c = counting(p, "--channel");
        if (!c) return c.error();
        a.input.channel = *c;
    }
    if (p.has("--record") && p.has("--records")) return fail("give --record or --records, not both");
    if (p.has("--record") || p.has("--records")) {
        std::string error;
        auto s = parseRecordList(p.has("--record") ? p.value("--record") : p.value("--records"), error);
        if (!s) return fail(error);
        a.records = *s;
    }
    if (p.has("--start")) {
        auto v = number(p, "--start", false);
        if (!v) return v.error();
        a.input.start = *v;
    }
    if (p.has("--length")) {
        auto v = number(p, "--length", true);
        if (!v) return v.error();
        a.input.length = *v;
    }
    if (p.has("--scale") && p.has("--calibration")) return fail("give --scale or --calibration, not both");
    if (p.has("--scale")) {
        auto v = number(p, "--scale", true);
        if (!v) return v.error();
        if (Status ok = checkScale(*v); !ok) return ok.error();
        a.input.scale = *v;
    }
    if (p.has("--calibration")) {
        auto c = calibration(p.value("--calibration"));
        if (!c) return c.error();
        a.input.calibration = *c;
    }
    return a;
}

Result<double> readIntervalArg(const ParsedArgs& p) {
    if (!p.has("--interval")) return 1.0;
    const auto interval = acoustics::ParseIntervalSeconds(p.value("--interval"));
    if (!interval)
        return fail("--interval takes 0 or a number of seconds from 0.1, not '" + p.value("--interval") +
                    "'");
    return *interval;
}

namespace {

// --percent X... and --time-weighting F|S, which only go with --stats.
Status readStatisticsArgs(const ParsedArgs& p, IntervalRun& run) {
    if (!run.stats) {
        if (p.has("--percent") || p.has("--time-weighting"))
            return fail("--percent and --time-weighting go with --stats");
        return {};
    }
    if (p.has("--interval")) return fail("--stats takes no --interval");
    const std::string w = p.value("--time-weighting", "F");
    if (w != "F" && w != "S") return fail("--time-weighting takes F or S, not '" + w + "'");
    run.statistics.timeWeighting =
        w == "S" ? acoustics::StatisticsTimeWeighting::Slow : acoustics::StatisticsTimeWeighting::Fast;
    if (!p.has("--percent")) return {};
    run.statistics.percents.clear();
    for (const std::string& text : p.values("--percent")) {
        double x = 0.0;
        if (!parseDouble(text, x) || !(x > 0.0 && x < 100.0))
            return fail("--percent takes a number above 0 and below 100, not '" + text + "'");
        if (std::find(run.statistics.percents.begin(), run.statistics.percents.end(), x) ==
            run.statistics.percents.end())
            run.statistics.percents.push_back(x);
    }
    std::sort(run.statistics.percents.begin(), run.statistics.percents.end());
    return {};
}

}  // namespace

std::optional<int> parseIntervalRun(const Command& self, std::span<const std::string> args,
                                    IntervalRun& run) {
    // The statistics of one record are the levels command's.
    const bool levels = self.name == "levels";
    std::vector<std::string_view> flags = {"--csv"};
    auto values = signalInputOptions({"--interval", "--output"});
    if (levels) {
        flags.push_back("--stats");
        values.insert(values.end(), {"--percent", "--time-weighting"});
    }
    ParsedArgs p;
    if (auto done = parseCommandArgs(self, args, flags, values, p)) return *done;
    if (p.files.size() != 1) return usageError(self, "give exactly one signal file");
    run.output = p.outputPath();
    run.stats = p.has("--stats");
    if (run.output.empty() == !(p.has("--csv") || run.stats) || (p.has("--csv") && run.stats))
        return usageError(
            self, levels ? "give one of -o OUT.bin, --csv and --stats" : "give either -o OUT.bin or --csv");
    if (auto s = readStatisticsArgs(p, run); !s) return usageError(self, s.error().message);
    auto interval = readIntervalArg(p);
    if (!interval) return usageError(self, interval.error().message);
    run.interval = *interval;
    auto a = readSignalInputArgs(p);
    if (!a) return usageError(self, a.error().message);
    run.input = *a;
    run.path = p.files[0];
    auto records = selectedRecords(run.path, a->records);
    if (!records) {
        printError(records.error());
        return 1;
    }
    run.records = *records;
    printVerbose("reading " + run.path + ": " + settingsNote(*a, run.records) + ", interval " +
                 (run.interval > 0.0 ? formatGeneral(run.interval, 6) + " s" : "the whole record"));
    return std::nullopt;
}

std::string settingsNote(const SignalInputArgs& a, const std::vector<int>& records) {
    std::string note = "channel " + std::to_string(a.input.channel) + ", ";
    if (records.size() > 12) {
        note += std::to_string(records.size()) + " records";
    } else {
        note += "records";
        for (size_t i = 0; i < records.size(); ++i) note += (i == 0 ? " " : ",") + std::to_string(records[i]);
    }
    if (a.input.start > 0.0) note += ", from " + formatGeneral(a.input.start, 6) + " s";
    if (a.input.length) note += ", " + formatGeneral(*a.input.length, 6) + " s long";
    if (a.input.scale) note += ", scale " + formatGeneral(*a.input.scale, 6);
    if (a.input.calibration)
        note += ", calibrated by " + a.input.calibration->path + " at " +
                formatGeneral(a.input.calibration->level, 6) + " dB";
    return note;
}

Result<std::vector<int>> selectedRecords(const std::string& path, const RecordSelection& selection) {
    auto count = acoustics::countSignalRecords(path);
    if (!count) return count.error();
    std::vector<int> records;
    for (int r = 1; r <= *count; ++r)
        if (selection.selected(static_cast<uint32_t>(r - 1))) records.push_back(r);
    for (size_t i = static_cast<size_t>(*count); !selection.all && i < selection.flags.size(); ++i)
        if (selection.flags[i])
            return fail(
                acoustics::message(Word::NoSuchRecord, {std::to_string(i + 1), std::to_string(*count)}));
    return records;
}

}  // namespace k470::cli
