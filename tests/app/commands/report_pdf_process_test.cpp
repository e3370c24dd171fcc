// SPDX-License-Identifier: GPL-3.0-or-later
// k470 --report-pdf as a user runs it on a machine without a display: the report of generated record
// files, looked into with poppler's tools, and the failures that leave no file behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "app/commands/pdf_checks.h"
#include "data/dos_date_time.h"
#include "data/sample_records.h"
#include "export/analysis_fixtures.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace k470 {
namespace {

using test::RecordImage;

// Sound level meter records (type 3, 440 result words) with every level at the given value, two seconds
// apart from 8 June 2026 08:15:00.
void writeSoundFile(const std::string& path, const std::vector<double>& levels) {
    std::vector<RecordImage> records;
    for (size_t i = 0; i < levels.size(); ++i) {
        const CalendarTime t = shiftedBy(CalendarTime{2026, 6, 8, 8, 15, 0}, 2 * static_cast<int64_t>(i));
        records.push_back(RecordImage(3, 0x00C0FFEE, packDosDate(t), packDosTime(t))
                              .fill(436, static_cast<uint16_t>(levels[i] * 256)));
    }
    test::writeRecords(path, records);
}

// Runs k470 with the arguments where no display exists and the X11 platform is asked for, so only the
// program's own choice of the off-screen platform lets it draw; settings go to dir.
test::CommandResult runK470(const test::TempDir& dir, const std::vector<std::string>& args,
                            const char* platform = "xcb") {
    std::vector<std::string> all = {"-u",
                                    "DISPLAY",
                                    "-u",
                                    "WAYLAND_DISPLAY",
                                    std::string("QT_QPA_PLATFORM=") + platform,
                                    "XDG_CONFIG_HOME=" + dir.file("config"),
                                    "XDG_RUNTIME_DIR=" + dir.path(),
                                    K470_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return test::runCommand(test::findTool("env").value_or("/usr/bin/env"), all);
}

TEST(ReportPdfProcess, WritesTheReportOfTheFilesWithoutADisplay) {
    test::TempDir dir;
    const std::string first = dir.file("first.bin");
    const std::string second = dir.file("second.bin");
    writeSoundFile(first, {60, 60, 60, 60});
    writeSoundFile(second, {70, 70, 70, 70});
    const std::string out = dir.file("report.pdf");
    const auto r = runK470(dir, {"--report-pdf", out, "--operator", "Jo Smith", "--project", "Quarry north",
                                 "--site", "North gate", "--report-number", "QN-17", first, second});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(test::readText(out).substr(0, 5), "%PDF-");
    if (!test::havePoppler()) GTEST_SKIP() << test::kNoPoppler;

    const std::string text = test::pdfText(out);
    // Two halves at 60 and 70 dB: LAeq = 10 lg((10^6 + 10^7) / 2) = 67.4 dB.
    for (const char* expected :
         {"67.4 dB", "Page 1 of 2", "Page 2 of 2", "Jo Smith", "Quarry north", "North gate", "QN-17",
          "first.bin", "second.bin", "00C0FFEE", "2026-06-08 08:15:00", "k470 "})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " is not in\n" << text;
    const std::vector<long> dark = test::darkPixelsPerPage(out);
    ASSERT_EQ(dark.size(), 2u);
    for (long d : dark) EXPECT_GT(d, 500);
}

TEST(ReportPdfProcess, TheChosenLevelIsPlotted) {
    test::TempDir dir;
    const std::string bin = dir.file("one.bin");
    writeSoundFile(bin, {55, 65});
    const std::string out = dir.file("thirds.pdf");
    // 1/3 octaves, Leq, band 16 (1 kHz).
    const auto r = runK470(dir, {"--report-pdf", out, "--level", "1,9,16", bin});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (!test::havePoppler()) GTEST_SKIP() << test::kNoPoppler;
    const std::string text = test::pdfText(out);
    EXPECT_NE(text.find("1/3 octaves, Leq"), std::string::npos) << text;
}

// A file of sample records of a type (one minute each from 2026-12-01 09:00:02, serial number 00A1B2C3).
void writeSampleFile(const std::string& path, DeviceType type, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const RecordBytes b = makeSampleRecord({.type = type, .index = i})->encode();
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    test::writeBytes(path, bytes);
}

// The level in dB on the line of the report's text that starts with a label (the last "N dB" of the line,
// which stands beside a linear value too); NaN without such a line.
double levelOnLine(const std::string& text, const std::string& label) {
    const std::regex line("(^|\\n)" + label + " +([^\\n]*)");
    std::smatch m;
    if (!std::regex_search(text, m, line)) return std::nan("");
    const std::string rest = m[2];
    const std::regex level("([0-9]+\\.[0-9]) dB");
    double found = std::nan("");
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), level); it != std::sregex_iterator(); ++it)
        found = std::stod((*it)[1]);
    return found;
}

// The report of each kind of instrument: its standards, reference and figures, ISO dates and the duration
// in the text; L10 not above the largest value; neither page blank.
TEST(ReportPdfProcess, EachKindOfInstrumentGetsItsOwnReport) {
    struct Case {
        const char* what;
        DeviceType type;
        int records;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"sound",
         3,
         6,
         {"IEC 61672-1 class 1", "IEC 61260-1 class 1", "dB re 20 µPa", "LAeq,T", "LAFmax", "LCpeak",
          "energy average of the records' Weighted levels, Leq, A", "0:06:00", "6, of 0:01:00 each",
          "00A1B2C3: ", "Time history: LAF"}},
        {"whole-body vibration",
         4,
         6,
         {"ISO 8041-1", "ISO 2631-1", "dB re 1 µm/s²", "aw,T (Wk)", " m/s² (", "aw,peak (Wk)",
          "Time history: aw (Wk)"}},
        {"hand-arm vibration", 10, 6, {"ISO 5349-1", "ahw,T (Wh)", " m/s² ("}},
        {"infrasound", 6, 6, {"ISO 7196", "dB re 20 µPa", "LGeq,T", "LGSmax", "Time history: LGeq"}},
        {"electric field", 22, 6, {"none: electric field strength in V/m", "dB re 0.1 V/m", "E,T", " V/m ("}},
        {"magnetic field", 23, 3, {"none: magnetic field strength in A/m", "dB re 1 mA/m", "Hmax", " A/m ("}},
        {"one record",
         3,
         1,
         {"Time history: LAF (one record)", "over one record of 0:01:00;", "0:01:00", "1, of 0:01:00 each"}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bin = dir.file("records.bin");
        writeSampleFile(bin, c.type, c.records);
        const std::string out = dir.file("report.pdf");
        const auto r = runK470(dir, {"--report-pdf", out, bin});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (!test::havePoppler()) GTEST_SKIP() << test::kNoPoppler;
        const std::string text = test::pdfText(out);
        for (const char* expected : c.expected)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " is not in\n" << text;
        EXPECT_NE(text.find("2026-12-01 09:00:02 – 2026-12-01 09:"), std::string::npos) << text;
        const double l10 = levelOnLine(text, "L10");
        const double maximum = levelOnLine(text, "Maximum");
        ASSERT_FALSE(std::isnan(l10) || std::isnan(maximum)) << text;
        EXPECT_LE(l10, maximum);
        // Page 1 is text; page 2 carries the three charts, with far more ink.
        const std::vector<long> dark = test::darkPixelsPerPage(out);
        ASSERT_EQ(dark.size(), 2u);
        EXPECT_GT(dark[0], 500);
        EXPECT_GT(dark[1], 2 * dark[0]);
    }
}

// A file without a report is refused with one line that says why; "-" writes the PDF to standard output.
TEST(ReportPdfProcess, RefusalsAndStandardOutput) {
    test::TempDir dir;
    const std::string twoChannel = dir.file("two_channel.bin");
    writeSampleFile(twoChannel, 24, 2);
    const std::string signal = dir.file("signal.sdt");
    writeSoundFile(signal, {60});
    const std::pair<std::string, const char*> refused[] = {
        {twoChannel, "hold no levels to report"},
        {signal, "is a signal file; a report is made of record files (.bin)"},
    };
    for (const auto& [file, reason] : refused) {
        const auto r = runK470(dir, {"--report-pdf", dir.file("out.pdf"), file});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
    }
    const std::string bin = dir.file("sound.bin");
    writeSoundFile(bin, {60, 61});
    const auto r = runK470(dir, {"--report-pdf", "-", bin});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 5), "%PDF-");
    EXPECT_NE(r.out.find("%%EOF"), std::string::npos);
}

// The report in the language asked for, else the one chosen in the settings; dates stay ISO 8601.
TEST(ReportPdfProcess, FollowsTheLanguage) {
    test::TempDir dir;
    const std::string bin = dir.file("sound.bin");
    writeSoundFile(bin, {60, 70});
    const std::string out = dir.file("report.pdf");
    const auto russian = [&] {
        const std::string text = test::pdfText(out);
        EXPECT_NE(text.find("Отчёт об измерениях"), std::string::npos) << text;
        EXPECT_NE(text.find("2026-06-08 08:15:00"), std::string::npos) << text;
        EXPECT_EQ(text.find("Measurement report"), std::string::npos) << text;
    };
    auto r = runK470(dir, {"--report-pdf", out, "--language", "ru", bin});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (test::havePoppler()) russian();

    r = runK470(dir, {"--report-pdf", out, "--language", "tlh", bin});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("--language: no language 'tlh'"), std::string::npos) << r.err;

    // The window's choice, kept in the settings, without asking for it.
    std::filesystem::create_directories(dir.file("config/k470"));
    const std::string ini = "[Init]\nLanguage=zrus.qm\n";
    test::writeBytes(dir.file("config/k470/k470.ini"), std::vector<uint8_t>(ini.begin(), ini.end()));
    r = runK470(dir, {"--report-pdf", out, bin});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (test::havePoppler()) russian();
    r = runK470(dir, {"--report-pdf", out, "--language", "en", bin});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (test::havePoppler()) {
        EXPECT_NE(test::pdfText(out).find("Measurement report"), std::string::npos);
    }
}

TEST(ReportPdfProcess, FailuresExitWithAMessageAndLeaveNoFile) {
    test::TempDir dir;
    const std::string bin = dir.file("good.bin");
    writeSoundFile(bin, {60});
    const std::string out = dir.file("out.pdf");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"missing input", {"--report-pdf", out, dir.file("none.bin")}, "none.bin"},
        {"no input", {"--report-pdf", out}, "at least one .bin file"},
        {"level not a level", {"--report-pdf", out, "--level", "2,x", bin}, "--level takes T,P,B"},
        {"level not offered", {"--report-pdf", out, "--level", "2,3,7", bin}, "not offered"},
        {"output in a missing directory", {"--report-pdf", dir.file("no/such/dir.pdf"), bin}, "Can't write"},
        {"output over the input", {"--report-pdf", bin, bin}, "input files"},
    };
    const auto before = test::readBytes(bin);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runK470(dir, c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("k470: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_EQ(test::readBytes(bin), before);
    // Only the input and the settings directory (if any) are left: no temporary file.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path() == bin || e.is_directory()) << e.path();

    // The report's own options mean nothing to the window.
    for (const char* option : {"--operator", "--site", "--report-number", "--language"}) {
        const auto r = runK470(dir, {option, "X", bin}, "offscreen");
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_NE(r.err.find("goes with --report-pdf"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace k470
