// SPDX-License-Identifier: GPL-3.0-or-later
// k470-cli: the headless tool for device data files.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"

namespace cli = k470::cli;

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The options before the command: -h, -q and -v as every command takes them, and --version.
    size_t at = 0;
    std::vector<std::string> global;
    for (; at < args.size() && args[at].starts_with("-") && args[at] != "-"; ++at) {
        if (args[at] == "--") {
            ++at;
            break;
        }
        if (args[at] == "--version" || args[at] == "-V") {
            std::fputs("k470-cli " K470_VERSION "\n", stdout);
            return cli::finishStandardOutput(0);
        }
        global.push_back(args[at]);
    }
    const cli::ParsedArgs options = cli::parseArgs(global, {}, {});
    if (!options.error.empty()) return cli::programUsageError(options.error);
    if (at == args.size()) {
        if (!options.help) return cli::programUsageError("no command given");
        cli::printOverview();
        return cli::finishStandardOutput(0);
    }
    const cli::Command* command = cli::findCommand(args[at]);
    if (!command) return cli::programUsageError("unknown command '" + args[at] + "'");
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
    // "k470-cli --help COMMAND" is "k470-cli COMMAND --help".
    if (options.help) rest.insert(rest.begin(), "--help");
    return cli::finishStandardOutput(command->run(rest));
}
