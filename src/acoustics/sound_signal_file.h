// SPDX-License-Identifier: GPL-3.0-or-later
// A sound file (WAV, FLAC: anything libsndfile reads) as a signal file, so that it replays like one: a
// one-record signal file of its first three channels with the units and 0 dB reference the user gives (by
// default dB re full scale: unit "FS", reference 1.0). Nothing is copied: the samples are read from the
// sound file as they are asked for, so a file of an hour opens as fast as one of a second and leaves
// nothing behind.
#pragma once

#include <string>

#include "base/result.h"
#include "data/sdt_container.h"

namespace k470::acoustics {

struct SoundAsSignalOptions {
    std::string units = "FS";
    double referenceValue = 1.0;
    double scale = 1.0;  // applied to the samples (e.g. pascals per full-scale unit)
};

// The sound file laid out as a signal file (header, one directory block, an empty marker table, then the
// frames as f64), named soundPath in messages. Fails with libsndfile's message for a file it cannot read,
// and for one too long for a signal record.
Result<SdtContainer> OpenSoundAsSignal(const std::string& soundPath,
                                       const SoundAsSignalOptions& options = {});

}  // namespace k470::acoustics
