// SPDX-License-Identifier: GPL-3.0-or-later
// What a measurement report shows for one or more record files and a chosen level, without any widget or
// printer: the files, the instrument, its standards and 0 dB reference, the calibration offsets the records
// carry, the measurement period, the summary figures (one energy average, the largest maximum and peak),
// the statistics of the chosen level, the chosen level over the records with their times, the band spectrum
// averaged over the records and the distribution of the chosen level.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "data/device_type.h"
#include "data/dos_date_time.h"
#include "export/level_locator.h"
#include "views/report_facts.h"

namespace k470::views {

// The percentages of the percentile levels of a report: L10, L50, L90 and L95.
inline constexpr int kReportPercents[] = {10, 50, 90, 95};

struct ReportFigure {
    ReportFigurePlan plan;
    double level = 0.0;  // dB
};

struct ReportSummary {
    long long recordCount = 0;
    // The figures of the type (ReportFigurePlans), in that order.
    std::vector<ReportFigure> figures;
    // The chosen level: its least and largest value and L10 ... L95 by interpolation over its values.
    double levelMinimum = 0.0;
    double levelMaximum = 0.0;
    std::vector<ReportPercentile> percentiles;
};

// When the records were taken: from the start of the earliest record with a real date to the end of the
// latest one (its stamp plus its interval), how long the records measured together, and their intervals.
struct ReportPeriod {
    std::optional<CalendarTime> start;
    std::optional<CalendarTime> end;
    double measuredSeconds = 0.0;                          // the sum of the known intervals
    std::optional<int> shortestInterval, longestInterval;  // seconds, of the records that know theirs
    long long unknownIntervals = 0;                        // records whose interval is not known

    // Seconds from start to end; none without a real date.
    std::optional<double> spanSeconds() const;
};

// A calibration offset the records carry: per serial number and channel (0-based) each distinct value,
// with the number of records that carry it, in order of appearance.
struct ReportCalibrationOffset {
    uint32_t vin = 0;
    int channel = 0;
    double offsetDb = 0.0;
    long long records = 0;
};

// A calibration of the program's calibration log (the last one of each channel).
struct ReportCalibrationNote {
    int channel = 0;
    CalendarTime date;
    double levelDb = 94.0;
    double sensitivity = 1.0;
    std::optional<double> driftDb;
};

// The chosen level over the records of all files in order, each at its own start in seconds after the
// first record (RecordStartSeconds: its stamp, or the end of the record before it when that is later).
// clockOrigin is the first record's stamp (seconds since 1970, local time) when it is a real date, for
// labelling the axis with the time of day.
struct ReportTimeHistory {
    std::vector<double> levels;
    std::vector<double> seconds;
    std::optional<int64_t> clockOrigin;
};

// The energy average over all records of each band of a band table, for one level parameter; the band
// levels carry no frequency weighting.
struct ReportSpectrum {
    int table = 0;      // in the level locator's numbering
    int parameter = 0;  // of that table
    std::string tableName;
    std::string parameterName;
    std::vector<std::string> bandLabels;  // nominal ("31.5", "1k")
    std::vector<double> levels;           // dB, one per band
};

// The share of the records in level classes of equal width; classes as wide as needed to keep the number
// of bars readable (0.5, 1, 2, 5 or 10 dB), on edges that are multiples of the width.
struct ReportHistogram {
    double classWidth = 0.5;  // dB
    double firstEdge = 0.0;   // lower edge of the first class, dB
    std::vector<double> percents;
};

struct ReportDocumentData {
    std::vector<std::string> fileNames;  // without directories, in the order given
    DeviceType type = 0;
    std::string typeName;
    std::vector<uint32_t> vins;  // the distinct serial numbers, in order of appearance
    std::vector<ReportStandard> standards;
    ReportReference reference;
    std::vector<ReportCalibrationOffset> calibrationOffsets;
    std::vector<ReportCalibrationNote> calibrationLog;  // those of the measurement period
    ReportPeriod period;
    LevelSelection level;
    std::string levelName;    // "Weighted levels, Fast, A"
    std::string levelSymbol;  // "LAF"
    ReportSummary summary;
    ReportTimeHistory history;
    std::optional<ReportSpectrum> spectrum;  // none for a type without a band table
    ReportHistogram histogram;
};

// The energy average of levels in dB: 10 lg of the mean of 10^(L/10); 0 for no levels.
double EnergyAverage(std::span<const double> levels);

// Why no report is made of a file, in the words of the lexicon: a signal or sound file holds no records
// ("'<path>' is a signal file; a report is made of record files (.bin)"), and the records of a type whose
// levels are not decoded have nothing to report ("The records of '<path>' (<type>) hold no levels to
// report"). Nothing when the file may be reported (or is not there: opening it says what is wrong).
std::optional<std::string> ReportRefusal(const std::string& path);

// Reads every record of the files (one device type) once and gathers the report. Fails with
// ReportRefusal's message for a file that has no report, "Can't open file '<path>'" for a file that cannot
// be opened or read, with the different-types message when the files are of different device types, with
// "No source data" when there is no record at all, and with "Error in parameters" for a level the type
// does not offer. The progress callback hears the share of records read (0..100) now and then; when it
// answers false the reading stops with "Cancelled".
Result<ReportDocumentData> BuildReportDocumentData(std::span<const std::string> paths,
                                                   const LevelSelection& level,
                                                   const std::function<bool(int percent)>& progress = {});

// The calibrations of the log made on the calendar days of the measurement period (a calibration is made
// just before and after a measurement), earliest first; none without a dated period.
std::vector<ReportCalibrationNote> CalibrationsOfPeriod(const ReportPeriod& period,
                                                        std::span<const ReportCalibrationNote> log);

}  // namespace k470::views
