// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_command.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/lexicon.h"
#include "base/path_util.h"

namespace k470::cli {

namespace {

// How chatty standard error is: -q leaves only errors, -v adds notes on what is read, written and used.
enum class Chattiness { Quiet, Normal, Verbose };
Chattiness chattiness = Chattiness::Normal;
int standardOutputError = 0;  // errno of the first failed write to standard output

// The short options and the long options they stand for; a command takes a short option when it takes
// its long one. -h, -q and -v are taken by every command.
struct ShortOption {
    char letter;
    std::string_view name;
};
constexpr ShortOption kShortOptions[] = {
    {'h', "--help"}, {'q', "--quiet"}, {'v', "--verbose"}, {'o', "--output"}};

// The flags every command takes.
constexpr std::string_view kCommonFlags[] = {"--help", "--quiet", "--verbose", "--sync"};

bool contains(std::span<const std::string_view> list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// The options every command takes; true when name was one of them.
bool applyCommonFlag(std::string_view name, ParsedArgs& p) {
    if (name == "--help")
        p.help = true;
    else if (name == "--quiet")
        chattiness = Chattiness::Quiet;
    else if (name == "--verbose")
        chattiness = Chattiness::Verbose;
    else if (name == "--sync")
        SetSyncDerivedOutputs(true);  // recordings are synced whatever is asked
    else
        return false;
    return true;
}

// "unknown option '--out'", with the option meant when the name starts one option only: names are never
// abbreviated, so that a script keeps its meaning when a command learns a new option.
std::string unknownOption(std::string_view name, std::span<const std::string_view> flags,
                          std::span<const std::string_view> withValue) {
    std::string message = "unknown option '" + std::string(name) + "'";
    if (!name.starts_with("--") || name.size() < 3) return message;
    std::vector<std::string_view> starting;
    for (auto list : {flags, withValue})
        for (std::string_view o : list)
            if (o.starts_with(name)) starting.push_back(o);
    for (std::string_view o : kCommonFlags)
        if (o.starts_with(name)) starting.push_back(o);
    if (starting.size() == 1) message += " (did you mean '" + std::string(starting[0]) + "'?)";
    return message;
}

class ArgParser {
  public:
    ArgParser(std::span<const std::string> args, std::span<const std::string_view> flags,
              std::span<const std::string_view> withValue)
        : args_(args), flags_(flags), withValue_(withValue) {}

    ParsedArgs run() {
        bool optionsEnded = false;
        for (i_ = 0; i_ < args_.size() && p_.error.empty(); ++i_) {
            const std::string& a = args_[i_];
            if (optionsEnded || a == "-" || a.empty() || a[0] != '-')
                p_.files.push_back(a);
            else if (a == "--")
                optionsEnded = true;
            else if (a.starts_with("--"))
                longOption(a);
            else
                shortOptions(a);
        }
        return std::move(p_);
    }

  private:
    // "--name", "--name=value" or "--name value".
    void longOption(const std::string& a) {
        const size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        const bool inlineValue = eq != std::string::npos;
        if (contains(withValue_, name)) {
            if (inlineValue)
                take(name, a, a.substr(eq + 1));
            else
                takeNext(name, a);
        } else if (contains(flags_, name) || contains(kCommonFlags, name)) {
            if (inlineValue)
                p_.error = "option '" + name + "' takes no value";
            else if (!applyCommonFlag(name, p_))
                p_.options.emplace_back(name, "");
        } else {
            p_.error = unknownOption(name, flags_, withValue_);
        }
    }

    // "-qv", "-oFILE", "-o FILE", "-qoFILE": letters of flags, the last one may take a value.
    void shortOptions(const std::string& a) {
        for (size_t k = 1; k < a.size(); ++k) {
            const std::string typed = std::string("-") + a[k];
            std::string_view name;
            for (const ShortOption& s : kShortOptions)
                if (s.letter == a[k]) name = s.name;
            if (applyCommonFlag(name, p_)) continue;
            if (name.empty() || (!contains(withValue_, name) && !contains(flags_, name))) {
                p_.error = "unknown option '" + typed + "'";
                return;
            }
            if (!contains(withValue_, name)) {
                p_.options.emplace_back(name, "");
                continue;
            }
            if (k + 1 < a.size())
                take(std::string(name), typed, a.substr(k + 1));
            else
                takeNext(std::string(name), typed);
            return;
        }
    }

    void takeNext(const std::string& name, const std::string& typed) {
        if (i_ + 1 >= args_.size()) {
            p_.error = "option '" + typed + "' needs a value";
            return;
        }
        take(name, typed, args_[++i_]);
    }

    void take(const std::string& name, const std::string& typed, const std::string& value) {
        if (value.empty()) {
            // An empty value is a slip (a variable that was not set), never a name or a number.
            p_.error = "option '" + typed.substr(0, typed.find('=')) + "' needs a value";
            return;
        }
        p_.options.emplace_back(name, value);
    }

    std::span<const std::string> args_;
    std::span<const std::string_view> flags_, withValue_;
    size_t i_ = 0;
    ParsedArgs p_;
};

}  // namespace

bool ParsedArgs::has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
}

std::string ParsedArgs::value(std::string_view name, std::string_view fallback) const {
    std::string v(fallback);
    for (const auto& o : options)
        if (o.first == name) v = o.second;
    return v;
}

std::string ParsedArgs::outputPath() const {
    return value("--output");
}

std::vector<std::string> ParsedArgs::values(std::string_view name) const {
    std::vector<std::string> v;
    for (const auto& o : options)
        if (o.first == name) v.push_back(o.second);
    return v;
}

ParsedArgs parseArgs(std::span<const std::string> args, std::span<const std::string_view> flags,
                     std::span<const std::string_view> withValue) {
    return ArgParser(args, flags, withValue).run();
}

void printUsage(const Command& command) {
    std::fwrite(command.usage.data(), 1, command.usage.size(), stdout);
    std::fputs(kCommonOptionsNote, stdout);
}

std::optional<int> parseCommandArgs(const Command& self, std::span<const std::string> args,
                                    std::span<const std::string_view> flags,
                                    std::span<const std::string_view> withValue, ParsedArgs& parsed) {
    parsed = parseArgs(args, flags, withValue);
    if (parsed.help) {
        printUsage(self);
        return 0;
    }
    if (!parsed.error.empty()) return usageError(self, parsed.error);
    return std::nullopt;
}

void printError(std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kProgramName.size()), kProgramName.data(),
                 static_cast<int>(message.size()), message.data());
}

void printError(const Error& error) {
    printError(describe(error));
}

void printNote(std::string_view message) {
    if (!quiet()) std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

void printVerbose(std::string_view message) {
    if (verbose()) printNote(message);
}

bool quiet() {
    return chattiness == Chattiness::Quiet;
}

bool verbose() {
    return chattiness == Chattiness::Verbose;
}

bool showProgress() {
    return !quiet() && ::isatty(STDERR_FILENO) == 1;
}

Result<OutputFile> openOutput(const std::string& path) {
    return OutputFile::Create(path);  // "-" is standard output there, as for the core's own outputs
}

std::optional<OutputFile> openOutputFor(const std::string& path, std::span<const std::string> inputs) {
    if (auto s = refuseOutputOverInput(path, inputs); !s) {
        printError(s.error());
        return std::nullopt;
    }
    auto out = openOutput(path);
    if (!out) {
        printError(out.error());
        return std::nullopt;
    }
    return std::move(*out);
}

bool commitOutput(OutputFile& out) {
    if (auto s = out.Commit(); !s) {
        printError(s.error());
        return false;
    }
    printVerbose("wrote " + shownPath(out.path()));
    return true;
}

bool writeTextOutput(OutputFile& out, const std::function<Status(TextWriter&)>& fill) {
    Status filled;
    bool writeFailed = false;
    int error = 0;
    {
        TextWriter writer(out.file());
        filled = fill(writer);
        writeFailed = !writer.flush();
        error = writer.error();
    }
    if (writeFailed) {
        printError(fail(lexicon().cantWriteFile(out.path()), std::strerror(error != 0 ? error : EIO)));
    } else if (!filled) {
        printError(filled.error());
    }
    if (writeFailed || !filled) {
        out.Discard();
        return false;
    }
    return commitOutput(out);
}

std::optional<std::string> outputDirectoryOption(const ParsedArgs& parsed) {
    if (!parsed.has("--output-dir")) return std::string();
    const std::string directory = parsed.value("--output-dir");
    struct stat st {};
    const int error = ::stat(directory.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (error == 0) return directory;
    printError(fail("Can't write into directory '" + directory + "'", std::strerror(error)));
    return std::nullopt;
}

std::string shownPath(const std::string& path) {
    return path == "-" ? "standard output" : path;
}

std::string placedIn(const std::string& directory, const std::string& name) {
    if (directory.empty() || name == "-") return name;
    return directory + (directory.ends_with('/') ? "" : "/") + fileNameOf(name);
}

std::string sharedOutputName(std::span<const std::string> inputs,
                             const std::function<std::string(const std::string&)>& outputOf) {
    for (size_t i = 0; i < inputs.size(); ++i)
        for (size_t k = i + 1; k < inputs.size(); ++k) {
            if (inputs[i] == inputs[k] || inputs[i] == "-") continue;
            const std::string out = outputOf(inputs[i]);
            if (out == outputOf(inputs[k]))
                return "'" + inputs[i] + "' and '" + inputs[k] + "' would both be written to '" + out + "'";
        }
    return {};
}

bool checkInputs(std::span<const std::string> inputs) {
    bool ok = true;
    for (const std::string& input : inputs) {
        if (input == "-") continue;
        if (auto s = checkInputFile(input); !s) {
            printError(s.error());
            ok = false;
        } else {
            printVerbose("reading " + input);
        }
    }
    return ok;
}

std::string standardInputAsFile() {
    static std::string path;
    if (!path.empty()) return path;
    const int fd = ::memfd_create("k470-standard-input", MFD_CLOEXEC);
    if (fd < 0) {
        printError(fail(lexicon().cantOpenFile("-"), std::strerror(errno)));
        return {};
    }
    File copy = File::FromDescriptor(fd);
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            printError(fail(lexicon().cantOpenFile("-"), std::strerror(errno)));
            return {};
        }
        if (n == 0) break;
        if (!copy.write(buffer, static_cast<size_t>(n))) {
            printError(fail(lexicon().cantOpenFile("-"), std::strerror(errno)));
            return {};
        }
    }
    // The copy stays open for the life of the process; its name opens it again.
    path = "/proc/self/fd/" + std::to_string(fd);
    (void)copy.release();
    return path;
}

void printOut(std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if ((!written || std::fflush(stdout) != 0) && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
}

void standardOutputFailed(int error) {
    if (standardOutputError == 0) standardOutputError = error != 0 ? error : EIO;
}

int finishStandardOutput(int code) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout) && standardOutputError == 0;
    const int error = standardOutputError != 0 ? standardOutputError : errno;
    // A write that failed earlier in the command leaves the stream's error flag set; the reason may be gone.
    if (flushed) return code;
    printError(fail("Can't write to standard output", error != 0 ? std::strerror(error) : "write error"));
    return code == 0 ? 1 : code;
}

int usageError(const Command& command, std::string_view message) {
    printError(message);
    std::fprintf(stderr, "Try '%.*s %.*s --help'.\n", static_cast<int>(kProgramName.size()),
                 kProgramName.data(), static_cast<int>(command.name.size()), command.name.data());
    return 2;
}

int programUsageError(std::string_view message) {
    printError(message);
    std::fprintf(stderr, "Try '%.*s --help'.\n", static_cast<int>(kProgramName.size()), kProgramName.data());
    return 2;
}

}  // namespace k470::cli
