// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommands of k470-cli. Each command parses its own arguments, writes its results to standard
// output, its messages to standard error, and returns the process exit code.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/file.h"
#include "base/result.h"
#include "base/safe_write.h"

namespace k470::cli {

// The name that every message of the program starts with.
inline constexpr std::string_view kProgramName = "k470-cli";

struct Command {
    std::string_view name;
    std::string_view summary;
    std::string_view usage;  // the --help text of the command
    int (*run)(std::span<const std::string> args);
};

// Every command, in the order that the overview lists them.
std::span<const Command> commands();
// The command of that name, or nullptr.
const Command* findCommand(std::string_view name);

// The last line of every command's --help.
inline constexpr const char* kCommonOptionsNote =
    "Every command also takes -h (--help), -q (--quiet) and -v (--verbose); see 'k470-cli --help'.\n";

// Splits command arguments into options and files, the one parser of every command line. Options are given
// by their long names; those in withValue take a value as "--name=value" or "--name value", the others
// are flags. The short options stand for long ones (-o for --output, -h, -q, -v): "-o FILE", "-oFILE" and
// bundles such as "-qv" or "-qoFILE". Every command takes --help, --quiet and --verbose (the last of -q and
// -v given counts). "--" ends the options; "-" is a file. Unknown options, abbreviated names, a missing or
// empty value and a value given to a flag are errors.
struct ParsedArgs {
    std::vector<std::pair<std::string, std::string>> options;  // in order, repeats kept
    std::vector<std::string> files;
    std::string error;  // non-empty on a usage error
    bool help = false;

    bool has(std::string_view name) const;
    // The last value given for an option, or fallback.
    std::string value(std::string_view name, std::string_view fallback = {}) const;
    std::vector<std::string> values(std::string_view name) const;
    // The output file given with -o or --output (the last one given), or empty.
    std::string outputPath() const;
};
ParsedArgs parseArgs(std::span<const std::string> args, std::span<const std::string_view> flags,
                     std::span<const std::string_view> withValue);

const Command& commandNamed(std::string_view name);

// Parses a command's arguments into parsed. Gives the exit code when the command ends here: 0 after --help
// printed its usage, 2 after a usage error.
std::optional<int> parseCommandArgs(const Command& self, std::span<const std::string> args,
                                    std::span<const std::string_view> flags,
                                    std::span<const std::string_view> withValue, ParsedArgs& parsed);

// Prints "k470-cli: message" on a line of its own on standard error.
void printError(std::string_view message);
// Prints "k470-cli: message: reason" (the reason when the error carries one).
void printError(const Error& error);
// Progress and notes on standard error; silent with -q/--quiet.
void printNote(std::string_view message);
// Notes with -v/--verbose only: each file read and written, the settings used.
void printVerbose(std::string_view message);
// True after -q/--quiet.
bool quiet();
// True after -v/--verbose.
bool verbose();
// True when progress lines may be drawn: standard error is a terminal and -q/--quiet was not given.
bool showProgress();

// The output a command writes: standard output for "-", otherwise a safe output (base/safe_write.h).
Result<OutputFile> openOutput(const std::string& path);
// Opens the output after checking that it is none of the inputs; prints the message and gives nullopt when
// it cannot be opened or would overwrite an input.
std::optional<OutputFile> openOutputFor(const std::string& path, std::span<const std::string> inputs);
// Puts a finished output in place; prints the message and returns false when that fails.
bool commitOutput(OutputFile& out);
// Writes a text output through fill and puts it in place. A failed write is reported as "Can't write file
// 'OUT'" with the system's reason, another failure with fill's message; the output is then dropped (an
// earlier file of that name stays as it was). False when anything failed.
bool writeTextOutput(OutputFile& out, const std::function<Status(TextWriter&)>& fill);
// An output's path as notes name it: "standard output" for "-".
std::string shownPath(const std::string& path);
// The directory of --output-dir: empty when it was not given; nullopt, with the message printed, when it is
// not a directory that exists.
std::optional<std::string> outputDirectoryOption(const ParsedArgs& parsed);
// Where an output named after an input goes: name itself, or with --output-dir the file name of name in
// that directory.
std::string placedIn(const std::string& directory, const std::string& name);
// Two different inputs whose outputs would have one name (the second would replace the first): the message
// of the first such pair, or empty. outputOf gives the name of an input's output (or its base name).
std::string sharedOutputName(std::span<const std::string> inputs,
                             const std::function<std::string(const std::string&)>& outputOf);
// Input files must be regular files ("-" stands for standard input where a command allows it); prints the
// message and returns false otherwise.
bool checkInputs(std::span<const std::string> inputs);
// Writes results to standard output; a failure is remembered with its reason for finishStandardOutput.
void printOut(std::string_view text);
// Remembers a write to standard output that failed elsewhere (errno error), for finishStandardOutput.
void standardOutputFailed(int error);
// Standard input copied into an anonymous file, for commands that take "-" as their one input; the path
// to open it by. Empty (with the message printed) when it cannot be read.
std::string standardInputAsFile();
// The process's exit code once the command has returned code: standard output is flushed and its state
// checked, so that lost output (a full disk, a closed pipe) is never reported as success.
int finishStandardOutput(int code);
// The overview of the commands and the common options on standard output.
void printOverview();
// The command's --help text on standard output.
void printUsage(const Command& command);
// Prints the usage error as one line and the way to the command's help ("Try 'k470-cli CMD --help'.");
// returns the exit code for usage errors (2).
int usageError(const Command& command, std::string_view message);
// The same for a command line without a command: the way to the overview.
int programUsageError(std::string_view message);

int runInfo(std::span<const std::string> args);
int runExport(std::span<const std::string> args);
int runSample(std::span<const std::string> args);
int runMerge(std::span<const std::string> args);
int runPercentiles(std::span<const std::string> args);
int runReport(std::span<const std::string> args);
int runSdt2Wav(std::span<const std::string> args);
int runSdt2Txt(std::span<const std::string> args);
int runMarkers(std::span<const std::string> args);
int runReprocess(std::span<const std::string> args);
int runLevels(std::span<const std::string> args);
int runVibration(std::span<const std::string> args);
int runInfrasound(std::span<const std::string> args);
int runFft(std::span<const std::string> args);
int runRt60(std::span<const std::string> args);
int runAcquire(std::span<const std::string> args);
int runRecord(std::span<const std::string> args);
int runTrigger(std::span<const std::string> args);
int runHelp(std::span<const std::string> args);

}  // namespace k470::cli
