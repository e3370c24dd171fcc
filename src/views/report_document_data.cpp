// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/report_document_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/byte_order.h"
#include "base/lexicon.h"
#include "data/bin_file.h"
#include "data/file_kind.h"
#include "data/record_layout.h"
#include "export/file_set.h"
#include "export/percentiles.h"
#include "export/report.h"
#include "views/level_views.h"

namespace k470::views {

namespace {

// Progress is told between blocks of this many records: often enough for a bar, seldom enough to cost
// nothing.
constexpr int kRecordsPerProgress = 256;

// The band table of the spectrum: the chosen level's table when it is a band table, else the 1/3-octave
// table, else the first band table. Its parameter: Leq where the table has it, else the chosen parameter
// where the table has that, else the first.
std::optional<LevelSelection> spectrumLevel(DeviceType type, const LevelSelection& chosen) {
    const RecordLayout layout = recordLayout(type);
    std::optional<int> table;
    const auto kindOf = [&](int t) { return layout.tables()[static_cast<size_t>(t)].kind; };
    if (chosen.table < layout.tableCount && kindOf(chosen.table) != LevelTableKind::Weighted)
        table = chosen.table;
    if (!table) table = TableOfKind(type, LevelTableKind::Thirds);
    if (!table) table = TableOfKind(type, LevelTableKind::Octaves);
    if (!table) table = TableOfKind(type, LevelTableKind::Bands);
    if (!table) return std::nullopt;
    int parameter = 0;
    const auto parameters = levelParameterChoices(type, *table);
    const auto leq = std::find_if(parameters.begin(), parameters.end(),
                                  [](const LevelChoice& c) { return c.text == "Leq"; });
    if (leq != parameters.end())
        parameter = leq->number;
    else if (isLevelChoice(type, {*table, chosen.parameter, 0, chosen.channel}))
        parameter = chosen.parameter;
    return LevelSelection{*table, parameter, 0, chosen.channel};
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Sums of 10^(L/10) for energy averages.
struct EnergySum {
    double sum = 0.0;
    long long count = 0;
    void add(double level) {
        sum += std::pow(10.0, level / 10.0);
        ++count;
    }
    double average() const { return count > 0 ? 10.0 * std::log10(sum / static_cast<double>(count)) : 0.0; }
};

double levelAt(std::span<const uint8_t, kRecordSize> record, const LevelSelection& s, DeviceType type) {
    return decodeLevel(readU16(record.data() + levelWordOffset(type, s)));
}

ReportHistogram histogramOf(const ClassCounts& counts, long long total) {
    int first = -1;
    int last = -1;
    for (int u = 0; u < kHistogramClasses; ++u)
        if (counts[static_cast<size_t>(u)] != 0) {
            if (first < 0) first = u;
            last = u;
        }
    ReportHistogram h;
    if (first < 0 || total <= 0) return h;
    // Widths in 0.5 dB classes; the narrowest that keeps the bars to 40 or fewer.
    constexpr int kMostBars = 40;
    int merge = 20;
    for (int m : {1, 2, 4, 10, 20}) {
        const int lo = (first - 1) / m;
        const int hi = (last - 1) / m;
        if (hi - lo + 1 <= kMostBars) {
            merge = m;
            break;
        }
    }
    const int lo = (first - 1) / merge;
    const int hi = (last - 1) / merge;
    h.classWidth = 0.5 * merge;
    h.firstEdge = lo * h.classWidth;
    h.percents.assign(static_cast<size_t>(hi - lo + 1), 0.0);
    for (int u = first; u <= last; ++u)
        h.percents[static_cast<size_t>((u - 1) / merge - lo)] +=
            100.0 * static_cast<double>(counts[static_cast<size_t>(u)]) / static_cast<double>(total);
    return h;
}

// The spectrum's table, parameter and band labels, its levels still to come.
ReportSpectrum spectrumHeading(DeviceType type, const LevelSelection& bandLevel) {
    ReportSpectrum spectrum;
    spectrum.table = bandLevel.table;
    spectrum.parameter = bandLevel.parameter;
    spectrum.tableName = levelChoiceText(levelTableChoices(type), bandLevel.table);
    spectrum.parameterName =
        levelChoiceText(levelParameterChoices(type, bandLevel.table), bandLevel.parameter);
    spectrum.bandLabels = NominalBandLabels(type, bandLevel.table);
    return spectrum;
}

// The calibration offsets of a record, per channel, counted into the distinct values.
void countOffsets(const MeasurementRecord& record, std::vector<ReportCalibrationOffset>& offsets) {
    for (int c = 0; c < record.dimensions.channels && c < 3; ++c) {
        const double offset = record.trailer.calibrationOffset[static_cast<size_t>(c)];
        const auto same = std::find_if(offsets.begin(), offsets.end(), [&](const ReportCalibrationOffset& o) {
            return o.vin == record.header.vin && o.channel == c && o.offsetDb == offset;
        });
        if (same != offsets.end())
            ++same->records;
        else
            offsets.push_back({record.header.vin, c, offset, 1});
    }
}

// The period of the records as they are read: the earliest start and the latest end with real dates, and
// the intervals.
struct PeriodTally {
    std::optional<int64_t> earliest, latestEnd;

    void add(const RecordHeader& header, const RecordTail& tail, ReportPeriod& period) {
        std::optional<int> interval;
        if (tail.intervalKnown()) {
            const int s = tail.intervalHours * 3600 + tail.intervalMinutes * 60 + tail.intervalSeconds;
            if (s > 0) interval = s;
        }
        if (interval) {
            period.measuredSeconds += *interval;
            period.shortestInterval = std::min(period.shortestInterval.value_or(*interval), *interval);
            period.longestInterval = std::max(period.longestInterval.value_or(*interval), *interval);
        } else {
            ++period.unknownIntervals;
        }
        const CalendarTime t = header.dateTime();
        const std::optional<int64_t> at = LocalSeconds(t);
        if (!at) return;
        if (!earliest || *at < *earliest) {
            earliest = at;
            period.start = t;
        }
        const int64_t end = *at + interval.value_or(0);
        if (!latestEnd || end > *latestEnd) {
            latestEnd = end;
            period.end = shiftedBy(t, interval.value_or(0));
        }
    }
};

// The levels of the records as they are read: the chosen level's values and classes, the figures and the
// band sums of the spectrum.
struct LevelTally {
    DeviceType type;
    LevelSelection level;
    std::optional<LevelSelection> bandLevel;
    std::vector<LevelChoice> bands;
    std::vector<ReportFigure> figures;
    std::vector<EnergySum> figureSums = std::vector<EnergySum>(figures.size());
    std::vector<EnergySum> bandSums = std::vector<EnergySum>(bands.size());
    ClassCounts counts{};

    void add(std::span<const uint8_t, kRecordSize> record, ReportDocumentData& data) {
        const uint16_t word = readU16(record.data() + levelWordOffset(type, level));
        data.history.levels.push_back(decodeLevel(word));
        ++counts[static_cast<size_t>(std::min(levelClass(word), kHistogramClasses - 1))];
        for (size_t f = 0; f < figures.size(); ++f) {
            const double v = levelAt(record, figures[f].plan.level, type);
            if (figures[f].plan.role == FigureRole::EnergyAverage)
                figureSums[f].add(v);
            else
                figures[f].level = std::max(figures[f].level, v);
        }
        for (size_t b = 0; b < bands.size(); ++b)
            bandSums[b].add(levelAt(
                record, {bandLevel->table, bandLevel->parameter, bands[b].number, bandLevel->channel}, type));
    }

    std::vector<ReportFigure> finalFigures() const {
        std::vector<ReportFigure> out = figures;
        for (size_t f = 0; f < out.size(); ++f)
            if (out[f].plan.role == FigureRole::EnergyAverage) out[f].level = figureSums[f].average();
        return out;
    }
};

// What the title block names: the files, the instrument type, its standards and reference, and the chosen
// level.
ReportDocumentData reportHeading(DeviceType type, const LevelSelection& level,
                                 std::span<const std::string> paths) {
    ReportDocumentData data;
    data.type = type;
    data.typeName = deviceTypeName(type);
    data.standards = ReportStandards(type);
    data.reference = ReferenceOf(type);
    data.level = level;
    data.levelName = reportColumnName(type, level);
    data.levelSymbol = LevelSymbol(type, level);
    for (const std::string& p : paths) data.fileNames.push_back(baseName(p));
    return data;
}

LevelTally levelTally(DeviceType type, const LevelSelection& level, ReportDocumentData& data) {
    const auto bandLevel = spectrumLevel(type, level);
    std::vector<LevelChoice> bands;
    if (bandLevel) {
        bands = levelBandChoices(type, bandLevel->table);
        data.spectrum = spectrumHeading(type, *bandLevel);
    }
    std::vector<ReportFigure> figures;
    // A maximum starts below any level, so that the first record sets it.
    for (const ReportFigurePlan& plan : ReportFigurePlans(type, level.channel))
        figures.push_back({plan, -std::numeric_limits<double>::infinity()});
    return LevelTally{type, level, bandLevel, bands, figures};
}

// Reads the records of every file into the tallies.
Status readRecords(std::span<const std::string> paths, long long total, LevelTally& levels,
                   ReportDocumentData& data, const std::function<bool(int percent)>& progress) {
    PeriodTally period;
    std::vector<RecordTiming> timings;
    long long read = 0;
    for (const std::string& path : paths) {
        auto file = BinFile::Open(path);
        if (!file) return file.error();
        BinRecordReader reader(*file);
        for (int k = 1; k <= reader.recordCount(); ++k) {
            if (read % kRecordsPerProgress == 0 && progress &&
                !progress(static_cast<int>(100 * read / total)))
                return fail(Word::Cancelled);
            auto record = reader.Record(k);
            if (!record) return fail(lexicon().cantOpenFile(path));
            ++read;
            const RecordHeader header = RecordHeader::decode(record->data());
            if (std::find(data.vins.begin(), data.vins.end(), header.vin) == data.vins.end())
                data.vins.push_back(header.vin);
            RecordTiming timing{LocalSeconds(header.dateTime())};
            if (auto decoded = MeasurementRecord::decode(*record)) {
                timing.intervalSeconds = SeriesStep(decoded->tail);
                period.add(header, decoded->tail, data.period);
                countOffsets(*decoded, data.calibrationOffsets);
            }
            timings.push_back(timing);
            levels.add(*record, data);
        }
    }
    data.summary.recordCount = read;
    data.history.seconds = RecordStartSeconds(timings);
    if (!timings.empty()) data.history.clockOrigin = timings.front().stamp;
    return {};
}

}  // namespace

std::optional<double> ReportPeriod::spanSeconds() const {
    if (!start || !end) return std::nullopt;
    const auto a = LocalSeconds(*start);
    const auto b = LocalSeconds(*end);
    if (!a || !b) return std::nullopt;
    return static_cast<double>(*b - *a);
}

double EnergyAverage(std::span<const double> levels) {
    EnergySum e;
    for (double l : levels) e.add(l);
    return e.average();
}

std::optional<std::string> ReportRefusal(const std::string& path) {
    const auto kind = fileKindOfPath(path);
    if (kind && *kind != FileKind::Records) return fail(Word::ReportOfSignalFile, {path}).message;
    const std::string paths[] = {path};
    auto set = ScanFileSet(paths);
    if (set && set->typeKnown && !hasLevelChoices(set->type))
        return fail(Word::ReportWithoutLevels, {path, deviceTypeName(set->type)}).message;
    return std::nullopt;
}

Result<ReportDocumentData> BuildReportDocumentData(std::span<const std::string> paths,
                                                   const LevelSelection& level,
                                                   const std::function<bool(int percent)>& progress) {
    for (const std::string& path : paths)
        if (auto refusal = ReportRefusal(path)) return fail(*refusal);
    auto set = ScanFileSet(paths);
    if (!set) return set.error();
    if (!set->typeKnown || set->recordTotal == 0) return fail(lexicon().text(Word::NoSourceData));
    const DeviceType type = set->type;
    if (!isLevelChoice(type, level)) return fail(lexicon().text(Word::ErrorInParameters));

    ReportDocumentData data = reportHeading(type, level, paths);
    LevelTally tally = levelTally(type, level, data);
    if (Status s = readRecords(paths, set->recordTotal, tally, data, progress); !s) return s.error();
    if (progress && !progress(100)) return fail(Word::Cancelled);

    ReportSummary& summary = data.summary;
    summary.figures = tally.finalFigures();
    const auto& values = data.history.levels;
    summary.levelMinimum = *std::min_element(values.begin(), values.end());
    summary.levelMaximum = *std::max_element(values.begin(), values.end());
    summary.percentiles = InterpolatedPercentiles(values, kReportPercents);
    if (data.spectrum)
        for (const EnergySum& s : tally.bandSums) data.spectrum->levels.push_back(s.average());
    data.histogram = histogramOf(tally.counts, summary.recordCount);
    return data;
}

std::vector<ReportCalibrationNote> CalibrationsOfPeriod(const ReportPeriod& period,
                                                        std::span<const ReportCalibrationNote> log) {
    std::vector<ReportCalibrationNote> out;
    if (!period.start || !period.end) return out;
    const auto dayOf = [](const CalendarTime& t) { return t.year * 10000 + t.month * 100 + t.day; };
    for (const ReportCalibrationNote& note : log)
        if (dayOf(note.date) >= dayOf(*period.start) && dayOf(note.date) <= dayOf(*period.end))
            out.push_back(note);
    std::stable_sort(out.begin(), out.end(),
                     [](const ReportCalibrationNote& a, const ReportCalibrationNote& b) {
                         return LocalSeconds(a.date).value_or(0) < LocalSeconds(b.date).value_or(0);
                     });
    return out;
}

}  // namespace k470::views
