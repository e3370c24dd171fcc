// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line manners every command shares: the forms an option's value may take, bundled flags, "--",
// the common options before or after the command, help by "help COMMAND", and usage errors as one line with
// the way to help.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace k470 {
namespace {

namespace fs = std::filesystem;

class CommandLineForms : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sh("$CLI sample --records 3 -o a.bin").exitCode, 0);
        ASSERT_EQ(sh("$CLI sample --sdt calibrator -o cal.sdt").exitCode, 0);
    }
    test::CommandResult sh(const std::string& line) { return test::runShellIn(dir.path(), K470_CLI, line); }
    std::vector<uint8_t> bytes(const std::string& name) { return test::readBytes(dir.file(name)); }

    test::TempDir dir;
};

// Every command that writes a named output takes the name in each of the four forms, and bundled behind a
// flag; the outputs are byte for byte the same.
TEST_F(CommandLineForms, TheOutputInEveryFormWritesTheSameFile) {
    struct Case {
        std::string before;  // the command and its options, before the output
        std::string after;   // the inputs
    } cases[] = {
        {"export", "a.bin"},        {"export --csv", "a.bin"},
        {"merge", "a.bin a.bin"},   {"report --column 0,0,0", "a.bin"},
        {"sample --records 2", ""}, {"levels --interval 10", "cal.sdt"},
    };
    const std::string forms[] = {"-oOUT",  "-o OUT",  "--output=OUT",  "--output OUT",
                                 "-qoOUT", "-qo OUT", "--sync -o OUT", "-o OUT --sync"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::vector<uint8_t> first;
        for (const std::string& form : forms) {
            SCOPED_TRACE(form);
            std::string option = form;
            option.replace(option.find("OUT"), 3, "out.x");
            const test::CommandResult r = sh("$CLI " + c.before + " " + option + " " + c.after);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const std::vector<uint8_t> written = bytes("out.x");
            EXPECT_FALSE(written.empty());
            if (first.empty()) first = written;
            EXPECT_EQ(written, first);
            fs::remove(dir.file("out.x"));
        }
    }
}

TEST_F(CommandLineForms, CommonOptionsBeforeOrAfterTheCommandAndTheLastOfQuietAndVerboseCounts) {
    struct Case {
        std::string line;
        bool notes;  // verbose notes on standard error
    } cases[] = {
        {"$CLI -q export a.bin", false},        {"$CLI export -q a.bin", false},
        {"$CLI export a.bin -q", false},        {"$CLI -v export a.bin", true},
        {"$CLI export --verbose a.bin", true},  {"$CLI -qv export a.bin", true},
        {"$CLI -vq export a.bin", false},       {"$CLI -v export -q a.bin", false},
        {"$CLI --quiet export -v a.bin", true}, {"$CLI -- export a.bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(dir.file("a.txt"));
        const test::CommandResult r = sh(c.line);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::exists(dir.file("a.txt")));
        if (c.notes)
            EXPECT_EQ(
                r.err,
                "writing Windows-1252 text, levels in dB\nreading a.bin\na.bin: 3 records\nwrote a.txt\n");
        else
            EXPECT_EQ(r.err, "");
    }
}

TEST_F(CommandLineForms, DoubleDashEndsTheOptions) {
    fs::copy_file(dir.file("a.bin"), dir.file("-q.bin"));
    const test::CommandResult r = sh("$CLI export -- -q.bin");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(sh("$CLI export a.bin").exitCode, 0);
    EXPECT_EQ(bytes("-q.txt"), bytes("a.txt"));
    const test::CommandResult info = sh("$CLI info -- -q.bin");
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(info.out.starts_with("File: -q.bin\nRecords: 3\n")) << info.out;
}

// "help COMMAND", "--help COMMAND" and "COMMAND --help" are one text, for every command the overview lists.
TEST_F(CommandLineForms, HelpOfACommandThreeWays) {
    const test::CommandResult overview = sh("$CLI help");
    ASSERT_EQ(overview.exitCode, 0);
    EXPECT_EQ(overview.out, sh("$CLI --help").out);
    EXPECT_EQ(overview.out, sh("$CLI -h").out);
    std::vector<std::string> names;
    for (size_t at = overview.out.find("\n  "); at != std::string::npos;
         at = overview.out.find("\n  ", at + 1)) {
        const std::string name = overview.out.substr(at + 3, overview.out.find(' ', at + 3) - at - 3);
        if (!name.empty() && name[0] != '-') names.push_back(name);
    }
    ASSERT_GE(names.size(), 17u) << overview.out;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const test::CommandResult help = sh("$CLI help " + name);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.starts_with("Usage: k470-cli " + name)) << help.out;
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(sh("$CLI " + name + " --help").out, help.out);
        EXPECT_EQ(sh("$CLI " + name + " -h").out, help.out);
        EXPECT_EQ(sh("$CLI --help " + name).out, help.out);
    }
}

// A usage error is one line saying what is wrong and one saying where help is; exit code 2, nothing written.
TEST_F(CommandLineForms, UsageErrorsAreOneLineAndTheWayToHelp) {
    struct Case {
        std::string line;
        std::string problem;
        std::string help;  // the command whose help the Try line names; empty for the overview
    } cases[] = {
        {"$CLI export --bogus a.bin", "unknown option '--bogus'", "export"},
        {"$CLI merge --out=x.txt a.bin", "unknown option '--out' (did you mean '--output'?)", "merge"},
        {"$CLI export --out=x.txt a.bin", "unknown option '--out'", "export"},
        {"$CLI report --no a.bin -o x.txt", "unknown option '--no'", "report"},
        {"$CLI export -x a.bin", "unknown option '-x'", "export"},
        {"$CLI export -qx a.bin", "unknown option '-x'", "export"},
        {"$CLI export a.bin -o", "option '-o' needs a value", "export"},
        {"$CLI export a.bin --output", "option '--output' needs a value", "export"},
        {"$CLI export --output= a.bin", "option '--output' needs a value", "export"},
        {"$CLI export -o \"\" a.bin", "option '-o' needs a value", "export"},
        {"$CLI export --csv=yes a.bin", "option '--csv' takes no value", "export"},
        {"$CLI info -o x.txt a.bin", "unknown option '-o'", "info"},
        {"$CLI info --json --csv a.bin", "give --json or --csv, not both", "info"},
        {"$CLI merge a.bin", "give the output file with -o", "merge"},
        {"$CLI export -o x.txt --output-dir . a.bin", "give -o or --output-dir, not both", "export"},
        {"$CLI sdt2wav --rate 44100 cal.sdt", "unknown rate '44100'", "sdt2wav"},
        {"$CLI levels --interval 1e-9 -o x.bin cal.sdt",
         "--interval takes 0 or a number of seconds from 0.1, not '1e-9'", "levels"},
        {"$CLI trigger now", "trigger takes no arguments", "trigger"},
        {"$CLI help export info", "help takes one command name", "help"},
        {"$CLI frobnicate a.bin", "unknown command 'frobnicate'", ""},
        {"$CLI help frobnicate", "unknown command 'frobnicate'", ""},
        {"$CLI", "no command given", ""},
        {"$CLI -q", "no command given", ""},
        {"$CLI -x export a.bin", "unknown option '-x'", ""},
        {"$CLI --output=x.txt export a.bin", "unknown option '--output'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const test::CommandResult r = sh(c.line);
        EXPECT_EQ(r.exitCode, 2);
        const std::string help = c.help.empty() ? "k470-cli --help" : "k470-cli " + c.help + " --help";
        EXPECT_EQ(r.err, "k470-cli: " + c.problem + "\nTry '" + help + "'.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir.file("x.txt")));
        EXPECT_FALSE(fs::exists(dir.file("x.bin")));
    }
}

// --output-dir puts the outputs that go beside their input into another directory under the same names, and
// leaves the input's directory as it was (it may be read-only: a card, a share).
TEST_F(CommandLineForms, OutputDirectoryTakesTheOutputsOfFilesBesideWhichNothingIsWritten) {
    fs::create_directory(dir.file("in"));
    fs::create_directory(dir.file("out"));
    fs::copy_file(dir.file("a.bin"), dir.file("in/a.bin"));
    fs::copy_file(dir.file("cal.sdt"), dir.file("in/cal.sdt"));
    struct Case {
        std::string beside;  // the command writing beside its input, in the fixture's own directory
        std::string into;    // the same into out/, from in/
        std::vector<std::string> names;
    } cases[] = {
        {"$CLI export a.bin", "$CLI export --output-dir out in/a.bin", {"a.txt"}},
        {"$CLI export --csv a.bin", "$CLI export --csv --output-dir=out/ in/a.bin", {"a.csv"}},
        {"$CLI sdt2wav --mode record cal.sdt",
         "$CLI sdt2wav --mode record --output-dir out in/cal.sdt",
         {"cal_1.wav", "cal_2.wav"}},
        {"$CLI sdt2wav --records 2 cal.sdt",
         "$CLI sdt2wav --output-dir out --records 2 in/cal.sdt",
         {"cal_ch1_1.wav"}},
        {"$CLI sdt2txt --records 1 cal.sdt",
         "$CLI sdt2txt --records 1 --output-dir out in/cal.sdt",
         {"cal_1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.into);
        const test::CommandResult beside = sh(c.beside);
        ASSERT_EQ(beside.exitCode, 0) << beside.err;
        const test::CommandResult into = sh(c.into);
        ASSERT_EQ(into.exitCode, 0) << into.err;
        for (const std::string& name : c.names) {
            ASSERT_TRUE(fs::exists(dir.file("out/" + name))) << name;
            // The text tables name their input file, which is another path here.
            if (!name.ends_with("_1.txt")) {
                EXPECT_EQ(bytes("out/" + name), bytes(name)) << name;
            }
        }
        // The names written are listed as they are.
        if (c.into.find("sdt2") != std::string::npos) {
            EXPECT_NE(into.out.find("out/" + c.names[0]), std::string::npos) << into.out;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("in")), fs::directory_iterator()), 2);
    }
}

TEST_F(CommandLineForms, OutputDirectoryThatIsNoDirectoryOrMakesTwoOutputsOneIsRefused) {
    fs::create_directory(dir.file("x"));
    fs::create_directory(dir.file("y"));
    fs::copy_file(dir.file("a.bin"), dir.file("x/a.bin"));
    fs::copy_file(dir.file("a.bin"), dir.file("y/a.bin"));
    fs::copy_file(dir.file("cal.sdt"), dir.file("x/cal.sdt"));
    fs::copy_file(dir.file("cal.sdt"), dir.file("y/cal.SDT"));
    struct Case {
        std::string line;
        int exitCode;
        std::string err;
    } cases[] = {
        {"$CLI export --output-dir missing a.bin", 1,
         "k470-cli: Can't write into directory 'missing': No such file or directory\n"},
        {"$CLI sdt2wav --output-dir a.bin cal.sdt", 1,
         "k470-cli: Can't write into directory 'a.bin': Not a directory\n"},
        {"$CLI sdt2txt --output-dir missing/deeper cal.sdt", 1,
         "k470-cli: Can't write into directory 'missing/deeper': No such file or directory\n"},
        {"$CLI export --output-dir . x/a.bin y/a.bin", 2,
         "k470-cli: 'x/a.bin' and 'y/a.bin' would both be written to './a.txt'\nTry 'k470-cli export "
         "--help'.\n"},
        {"$CLI sdt2wav --output-dir . x/cal.sdt y/cal.SDT", 2,
         "k470-cli: 'x/cal.sdt' and 'y/cal.SDT' would both be written to './cal_*.wav'\n"
         "Try 'k470-cli sdt2wav --help'.\n"},
        {"$CLI sdt2txt x/cal.sdt x/cal.sdt --output-dir .", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const test::CommandResult r = sh(c.line);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(fs::exists(dir.file("a.txt")));
        EXPECT_FALSE(fs::exists(dir.file("cal_ch1_1.wav")));
    }
}

}  // namespace
}  // namespace k470
