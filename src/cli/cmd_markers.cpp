// SPDX-License-Identifier: GPL-3.0-or-later
// k470-cli markers: the markers of the records of a signal file, as CSV.
#include <optional>
#include <string>
#include <vector>

#include "base/number_format.h"
#include "base/text_encoding.h"
#include "cli/analysis_input.h"
#include "cli/cli_command.h"
#include "cli/signal_input_args.h"
#include "data/sdt_container.h"
#include "signal/marker_edit.h"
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

// The edit the options ask for; none for a listing. Fails with the text of a usage error.
Result<std::optional<MarkerEdit>> editOf(const ParsedArgs& p) {
    const int asked = p.has("--add") + p.has("--rename") + p.has("--delete");
    if (asked == 0) {
        if (p.has("--record")) return fail("--record goes with --add, --rename or --delete");
        return std::optional<MarkerEdit>();
    }
    if (asked > 1 || p.values("--add").size() + p.values("--rename").size() + p.values("--delete").size() > 1)
        return fail("give one of --add, --rename and --delete, once");
    MarkerEdit e;
    e.record = parseCountFromOne(p.value("--record", "1")).value_or(0);
    if (e.record == 0)
        return fail("--record takes a record number from 1, not '" + p.value("--record") + "'");
    const std::string option = p.has("--add") ? "--add" : p.has("--rename") ? "--rename" : "--delete";
    const std::string text = p.value(option);
    const size_t colon = text.find(':');
    const std::string first = option == "--delete" ? text : text.substr(0, colon);
    if (option != "--delete" && colon == std::string::npos)
        return fail(option + " takes " + (option == "--add" ? "SEC:NAME" : "N:NAME") + ", not '" + text +
                    "'");
    if (option != "--delete") e.name = utf8ToUtf16(text.substr(colon + 1));
    if (option == "--add") {
        e.kind = MarkerEditKind::Add;
        if (!parseDouble(first, e.seconds) || !(e.seconds >= 0.0))
            return fail("--add takes seconds from 0 before the colon, not '" + first + "'");
    } else {
        e.kind = option == "--rename" ? MarkerEditKind::Rename : MarkerEditKind::Delete;
        e.slot = parseCountFromOne(first).value_or(0);
        if (e.slot == 0) return fail(option + " takes a marker's slot from 1, not '" + first + "'");
    }
    return std::optional<MarkerEdit>(e);
}

}  // namespace

int runMarkers(std::span<const std::string> args) {
    const Command& self = commandNamed("markers");
    static constexpr std::string_view kValues[] = {"--record", "--add", "--rename", "--delete"};
    ParsedArgs p;
    if (auto done = parseCommandArgs(self, args, {}, kValues, p)) return *done;
    if (p.files.size() != 1) return usageError(self, "give one signal file");
    auto edit = editOf(p);
    if (!edit) return usageError(self, edit.error().message);
    if (!checkInputs(p.files)) return 1;
    if (*edit) {
        if (Status s = EditMarkers(p.files.front(), **edit); !s) {
            printError(p.files.front() + ": " + describe(s.error()));
            return 1;
        }
        printVerbose("wrote the markers of record " + std::to_string((*edit)->record) + " of " +
                     p.files.front());
        return 0;
    }
    std::string out = "record,slot,frame,seconds,name\n";
    if (Status s = appendMarkerRows(p.files.front(), out); !s) {
        printError(p.files.front() + ": " + describe(s.error()));
        return 1;
    }
    printOut(out);
    return 0;
}

}  // namespace k470::cli
