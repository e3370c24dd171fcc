// SPDX-License-Identifier: GPL-3.0-or-later
// A sound file (WAV, FLAC: anything libsndfile reads) open for reading, closed when its handle goes.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>

#include "base/result.h"

namespace k470::acoustics {

struct SndCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundFileHandle = std::unique_ptr<SNDFILE, SndCloser>;

struct OpenedSoundFile {
    SoundFileHandle file;
    SF_INFO info{};
};

// Fails with "Can't read sound file" naming the path and libsndfile's reason.
Result<OpenedSoundFile> OpenSoundFile(const std::string& path);

}  // namespace k470::acoustics
