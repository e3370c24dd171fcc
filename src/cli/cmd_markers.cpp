// SPDX-License-Identifier: GPL-3.0-or-later
// k470-cli markers: the markers of the records of a signal file, as CSV.
#include <string>
#include <vector>

#include "base/number_format.h"
#include "base/text_encoding.h"
#include "cli/analysis_input.h"
#include "cli/cli_command.h"
#include "data/sdt_container.h"
#include "signal/signal_record.h"

namespace k470::cli {

namespace {

// The rows of one file: a record's markers in slot order, records in directory order.
Status appendMarkerRows(const std::string& path, std::string& out) {
    auto file = SdtContainer::Open(path);
    if (!file) return file.error();
    auto entries = file->signalEntries();
    if (!entries) return entries.error();
    const double rate = file->header().sampleRate;
    for (size_t r = 0; r < entries->size(); ++r) {
        const DirectoryEntry& entry = (*entries)[r].entry;
        auto table = readMarkerTable(*file, entry);
        if (!table) return table.error();
        std::vector<Error> problems;
        for (const Marker& m : readMarkers(*file, *table, problems)) {
            out += std::to_string(r + 1) + ',' + std::to_string(m.slot + 1) + ',' +
                   std::to_string(m.block.frame) + ',';
            appendGeneral(out, rate > 0.0 ? static_cast<double>(m.block.frame) / rate : 0.0, 10);
            out += ',' + csvField(printableText(utf16ToUtf8(m.block.name()))) + '\n';
        }
        for (const Error& e : problems) printError(path + ": " + describe(e));
    }
    return {};
}

}  // namespace

int runMarkers(std::span<const std::string> args) {
    const Command& self = commandNamed("markers");
    ParsedArgs p;
    if (auto done = parseCommandArgs(self, args, {}, {}, p)) return *done;
    if (p.files.size() != 1) return usageError(self, "give one signal file");
    if (!checkInputs(p.files)) return 1;
    std::string out = "record,slot,frame,seconds,name\n";
    if (Status s = appendMarkerRows(p.files.front(), out); !s) {
        printError(p.files.front() + ": " + describe(s.error()));
        return 1;
    }
    printOut(out);
    return 0;
}

}  // namespace k470::cli
