// SPDX-License-Identifier: GPL-3.0-or-later
// k470-cli sdt2wav: "Translate .sdt to .wav" for the records of signal files.
#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "cli/signal_cli_support.h"
#include "signal/sdt_conversion.h"

namespace k470::cli {

namespace {

// The saving mode and the rate named on the command line; false when one is unknown (error says which).
bool readModeAndRate(const ParsedArgs& p, TranslationParameters& params, std::string& error) {
    const std::string mode = p.value("--mode", "separate");
    if (mode == "separate")
        params.savingMode = SavingMode::SeparateFiles;
    else if (mode == "channel")
        params.savingMode = SavingMode::FilePerChannel;
    else if (mode == "record")
        params.savingMode = SavingMode::FilePerRecord;
    else
        error = "unknown saving mode '" + mode + "'";
    const std::string rate = p.value("--rate", "device");
    if (rate == "device")
        params.playbackRate = PlaybackRate::FromDevice;
    else if (rate == "24000")
        params.playbackRate = PlaybackRate::Rate24k;
    else if (rate == "48000")
        params.playbackRate = PlaybackRate::Rate48k;
    else if (error.empty())
        error = "unknown rate '" + rate + "'";
    return error.empty();
}

}  // namespace

int runSdt2Wav(std::span<const std::string> args) {
    const Command& self = commandNamed("sdt2wav");
    static constexpr std::string_view kFlags[] = {"--no-normalize"};
    static constexpr std::string_view kValues[] = {"--mode", "--rate", "--records", "--output-dir"};
    ParsedArgs p;
    if (auto done = parseCommandArgs(self, args, kFlags, kValues, p)) return *done;
    if (p.files.empty()) return usageError(self, "no file given");
    TranslationParameters params;
    std::string error;
    if (!readModeAndRate(p, params, error)) return usageError(self, error);
    params.normalize = !p.has("--no-normalize");
    params.keep = p.files;
    std::string listError;
    const auto selection = parseRecordList(p.value("--records", "all"), listError);
    if (!selection) return usageError(self, listError);
    const auto directory = outputDirectoryOption(p);
    if (!directory) return 1;
    params.outputDirectory = *directory;
    const auto base = [&](const std::string& f) { return signalOutputBase(f, *directory) + "_*.wav"; };
    if (const std::string clash = sharedOutputName(p.files, base); !clash.empty())
        return usageError(self, clash);
    printVerbose(
        "mode " + p.value("--mode", "separate") + ", rate " + p.value("--rate", "device") +
        (params.playbackRate == PlaybackRate::FromDevice ? "" : " (samples relabelled, not resampled)") +
        (params.normalize ? ", normalised to a peak of 0.5" : ", values as recorded") + ", records " +
        p.value("--records", "all"));

    return convertEachFile(
        p.files, *selection,
        [&params](const std::string& path, const RecordSelection& s, const ConversionProgressFn& progress) {
            return ConvertSdtToWav(path, s, params, progress);
        });
}

}  // namespace k470::cli
