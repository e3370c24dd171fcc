// SPDX-License-Identifier: GPL-3.0-or-later
// k470-cli info: what a device data file holds, as text for people, or as JSON or CSV for programs.
#include <cstdio>
#include <string>
#include <vector>

#include "base/lexicon.h"
#include "base/number_format.h"
#include "base/path_util.h"
#include "base/text_encoding.h"
#include "cli/cli_command.h"
#include "cli/json_text.h"
#include "data/bin_file.h"
#include "data/dos_date_time.h"
#include "data/file_kind.h"
#include "data/sdt_container.h"

namespace k470::cli {

namespace {

enum class InfoFormat { Text, Json, Csv };

// Where the listing of every file goes: gathered and written in chunks, so that memory stays flat whatever
// the number of records. The JSON text is one array with an object per file.
struct Listing {
    InfoFormat format = InfoFormat::Text;
    std::string out;
    int files = 0;                      // files listed so far
    std::vector<std::string> problems;  // of the current file: on standard error, and in its JSON object

    void flushChunk() {
        constexpr size_t kChunk = 1 << 16;
        if (out.size() < kChunk) return;
        printOut(out);
        out.clear();
    }
    void problem(const std::string& message) {
        printError(message);
        problems.push_back(message);
    }
};

std::string dateText(const CalendarTime& t) {
    std::string s;
    appendDate(s, t);
    return s;
}

std::string timeText(const CalendarTime& t) {
    std::string s;
    appendTime(s, t);
    return s;
}

// A CSV field, quoted when it holds a separator, a quote or a line end; bytes that are not UTF-8 (a file
// name may hold any) become U+FFFD.
std::string csvField(const std::string& raw) {
    const std::string text = utf16ToUtf8(utf8ToUtf16(raw));
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Opens a file's JSON object: {"file":NAME,"kind":KIND
void openJsonFile(Listing& l, const std::string& name, std::string_view kind) {
    l.out += l.files > 0 ? ",\n{" : "{";
    appendJsonKey(l.out, "file", true);
    appendJsonString(l.out, name);
    appendJsonKey(l.out, "kind");
    appendJsonString(l.out, kind);
}

// Closes a file's JSON object with the problems found in it.
void closeJsonFile(Listing& l) {
    if (!l.problems.empty()) {
        appendJsonKey(l.out, "problems");
        l.out += '[';
        for (size_t i = 0; i < l.problems.size(); ++i) {
            if (i > 0) l.out += ',';
            appendJsonString(l.out, l.problems[i]);
        }
        l.out += ']';
    }
    l.out += '}';
}

// The members of one record or entry that every format gives: date, time, type and serial number.
void appendJsonStamp(std::string& out, const CalendarTime& t, DeviceType type, uint32_t vin) {
    appendJsonKey(out, "date");
    appendJsonString(out, IsoDateText(t));
    appendJsonKey(out, "time");
    appendJsonString(out, timeText(t));
    appendJsonKey(out, "type");
    appendInt(out, type);
    appendJsonKey(out, "type_name");
    appendJsonString(out, deviceTypeName(type));
    appendJsonKey(out, "vin");
    appendJsonString(out, formatHex8(vin));
}

void appendBinRecord(Listing& l, const std::string& name, int k, const RecordHeader& h) {
    const CalendarTime t = h.dateTime();
    switch (l.format) {
        case InfoFormat::Text:
            l.out += std::to_string(k) + ": " + dateText(t) + " " + timeText(t) + "; " +
                     deviceTypeName(h.deviceType) + "; VIN: " + formatHex8(h.vin) + "\n";
            break;
        case InfoFormat::Json:
            l.out += k > 1 ? ",\n{" : "\n{";
            appendJsonKey(l.out, "number", true);
            appendInt(l.out, k);
            appendJsonStamp(l.out, t, h.deviceType, h.vin);
            l.out += '}';
            break;
        case InfoFormat::Csv:
            l.out += csvField(name) + "," + std::to_string(k) + "," + IsoDateText(t) + "," + timeText(t) +
                     "," + std::to_string(h.deviceType) + "," + csvField(deviceTypeName(h.deviceType)) + "," +
                     formatHex8(h.vin) + "\n";
            break;
    }
}

bool infoBin(const std::string& path, const std::string& name, Listing& l) {
    auto file = BinFile::Open(path);
    if (!file) {
        l.problem(describe(file.error()));
        return false;
    }
    const uint64_t size = file->file().size();
    if (l.format == InfoFormat::Text) {
        l.out += "File: " + name + "\n";
        l.out += "Records: " + std::to_string(file->recordCount()) + "\n";
    } else if (l.format == InfoFormat::Json) {
        appendJsonKey(l.out, "record_count");
        appendInt(l.out, file->recordCount());
        appendJsonKey(l.out, "records");
        l.out += '[';
    }
    BinRecordReader reader(*file);
    bool ok = true;
    for (int k = 1; k <= file->recordCount(); ++k) {
        auto h = reader.Header(k);
        if (!h) {
            l.problem(describe(h.error()));
            if (l.format == InfoFormat::Json) l.out += ']';
            return false;
        }
        appendBinRecord(l, name, k, *h);
        if (!lookupRecordDimensions(h->deviceType)) {
            l.problem(name + ", record " + std::to_string(k) + ": " +
                      lexicon().text(Word::UnknownFileFormat));
            ok = false;
        }
        l.flushChunk();
    }
    if (l.format == InfoFormat::Json) l.out += ']';
    if (size % kRecordSize != 0)
        l.problem(name + ": the last " + std::to_string(size % kRecordSize) +
                  " bytes do not make a whole record and are not counted");
    return ok;
}

void sdtHeaderText(Listing& l, const std::string& name, const SdtHeader& h) {
    l.out += "File: " + name + "\n";
    l.out += "Sample rate: " + formatGeneral(h.sampleRate, 10) + " Hz\n";
    l.out += "Processor: " + printableText(utf16ToUtf8(h.processor)) + "\n";
    l.out += "Channels: " + std::to_string(h.presentChannels()) + " (mask " +
             std::to_string(h.channelMask & 7) + ")\n";
    for (int k = 0; k < 3; ++k) {
        if (!(h.channelMask & (1 << k))) continue;
        l.out += "  ch" + std::to_string(k + 1) + ": units '" + printableText(utf16ToUtf8(h.units[k])) +
                 "', 0 dB = " + formatGeneral(h.referenceValue[k], 10) + "\n";
    }
}

void sdtHeaderJson(Listing& l, const SdtHeader& h) {
    appendJsonKey(l.out, "sample_rate_hz");
    appendJsonNumber(l.out, h.sampleRate);
    appendJsonKey(l.out, "processor");
    appendJsonString(l.out, utf16ToUtf8(h.processor));
    appendJsonKey(l.out, "channel_mask");
    appendInt(l.out, h.channelMask & 7);
    appendJsonKey(l.out, "channels");
    l.out += '[';
    for (int k = 0, listed = 0; k < 3; ++k) {
        if (!(h.channelMask & (1 << k))) continue;
        l.out += listed++ > 0 ? ",{" : "{";
        appendJsonKey(l.out, "number", true);
        appendInt(l.out, k + 1);
        appendJsonKey(l.out, "units");
        appendJsonString(l.out, utf16ToUtf8(h.units[k]));
        appendJsonKey(l.out, "reference");
        appendJsonNumber(l.out, h.referenceValue[k]);
        l.out += '}';
    }
    l.out += ']';
}

void appendSdtEntry(Listing& l, const SdtHeader& h, const IndexedEntry& e) {
    const CalendarTime t = unpackEntry(e.entry.date, e.entry.time);
    const double seconds = h.sampleRate > 0 ? e.entry.frameCount / h.sampleRate : 0.0;
    if (l.format == InfoFormat::Text) {
        l.out += std::to_string(e.ordinal + 1) + ": entry " + std::to_string(e.number) + "; " + dateText(t) +
                 " " + timeText(t) + "; " + std::to_string(e.entry.frameCount) + " frames (" +
                 formatFixed(seconds, 1) + " s); " + deviceTypeName(e.entry.deviceType) +
                 "; VIN: " + formatHex8(e.entry.vin) + "\n";
        return;
    }
    l.out += e.ordinal > 0 ? ",\n{" : "\n{";
    appendJsonKey(l.out, "number", true);
    appendInt(l.out, e.ordinal + 1);
    appendJsonKey(l.out, "entry");
    appendInt(l.out, e.number);
    appendJsonStamp(l.out, t, e.entry.deviceType, e.entry.vin);
    appendJsonKey(l.out, "frames");
    appendInt(l.out, e.entry.frameCount);
    appendJsonKey(l.out, "seconds");
    appendJsonNumber(l.out, seconds);
    l.out += '}';
}

bool infoSdt(const std::string& path, const std::string& name, Listing& l) {
    if (l.format == InfoFormat::Csv) {
        l.problem(name +
                  ": info --csv lists the records of .bin files; a signal file's header and entries are "
                  "given by info --json");
        return false;
    }
    auto sdt = SdtContainer::Open(path);
    if (!sdt) {
        l.problem(describe(sdt.error()));
        return false;
    }
    const SdtHeader& h = sdt->header();
    if (l.format == InfoFormat::Text)
        sdtHeaderText(l, name, h);
    else
        sdtHeaderJson(l, h);
    const DirectoryWalk walk = sdt->walkEntries();
    if (l.format == InfoFormat::Text) {
        l.out += "Records: " + std::to_string(walk.entries.size()) + "\n";
    } else {
        appendJsonKey(l.out, "record_count");
        appendInt(l.out, static_cast<long long>(walk.entries.size()));
        appendJsonKey(l.out, "records");
        l.out += '[';
    }
    bool ok = true;
    for (const IndexedEntry& e : walk.entries) {
        appendSdtEntry(l, h, e);
        if (auto s = sdt->checkEntryData(e.entry); !s) {
            l.problem(s.error().message + " (record " + std::to_string(e.ordinal + 1) + ")");
            ok = false;
        }
    }
    if (l.format == InfoFormat::Json) l.out += ']';
    if (walk.problem) {
        l.problem(walk.problem->message);
        ok = false;
    }
    return ok;
}

// One file of the listing; false when it could not be listed completely (the messages are printed).
bool listFile(const std::string& name, Listing& l) {
    l.problems.clear();
    if (l.format == InfoFormat::Text && l.files > 0) l.out += "\n";
    bool done = false;
    std::string path = name;
    bool signal = false;
    if (name == "-") {
        // Standard input has no name to tell the kind by: a signal file has a header that says so.
        path = standardInputAsFile();
        signal = !path.empty() && SdtContainer::Open(path).ok();
    } else {
        signal = fileKindOfPath(name) != FileKind::Records;
    }
    if (l.format == InfoFormat::Json) openJsonFile(l, name, signal ? "signal" : "records");
    if (name == "-" && path.empty()) {
        l.problems.push_back(lexicon().cantOpenFile("-"));  // printed with its reason already
    } else if (Status s = name == "-" ? Status() : checkInputFile(name); !s) {
        l.problem(describe(s.error()));
    } else {
        printVerbose("reading " + name);
        done = signal ? infoSdt(path, name, l) : infoBin(path, name, l);
    }
    if (l.format == InfoFormat::Json) closeJsonFile(l);
    ++l.files;
    return done;
}

}  // namespace

int runInfo(std::span<const std::string> args) {
    const Command& self = commandNamed("info");
    static constexpr std::string_view kFlags[] = {"--json", "--csv"};
    ParsedArgs p;
    if (auto done = parseCommandArgs(self, args, kFlags, {}, p)) return *done;
    if (p.files.empty()) return usageError(self, "no file given");
    if (p.has("--json") && p.has("--csv")) return usageError(self, "give --json or --csv, not both");
    Listing l;
    l.format = p.has("--json") ? InfoFormat::Json : p.has("--csv") ? InfoFormat::Csv : InfoFormat::Text;
    if (l.format == InfoFormat::Json) l.out += "[";
    if (l.format == InfoFormat::Csv) l.out += "file,number,date,time,type,type_name,vin\n";
    bool ok = true;
    for (const std::string& name : p.files) {
        ok = listFile(name, l) && ok;
        printOut(l.out);
        l.out.clear();
    }
    if (l.format == InfoFormat::Json) printOut("]\n");
    return ok ? 0 : 1;
}

}  // namespace k470::cli
