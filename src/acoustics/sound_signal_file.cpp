// SPDX-License-Identifier: GPL-3.0-or-later
#include "acoustics/sound_signal_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "acoustics/acoustics_words.h"
#include "acoustics/sound_file_handle.h"
#include "base/byte_order.h"
#include "base/text_encoding.h"
#include "data/dos_date_time.h"

namespace k470::acoustics {

namespace {

constexpr size_t kMaxChannels = 3;  // a signal file holds channels 1..3
// Frames decoded per read of the sound file: a replay tick or an analysis block is served by one.
constexpr size_t kBlockFrames = 8192;
// The device type of the record: the raw-signal instrument's, whose records are plain signals.
constexpr DeviceType kSignalRecordType = 26;

// The bytes of the signal file: the front part (header, directory block, marker table) made once, the
// frames decoded block by block from the sound file when they are read.
class SoundAsSignalBytes : public ByteSource {
  public:
    SoundAsSignalBytes(SoundFileHandle file, const SF_INFO& info, size_t channels, double scale,
                       std::vector<uint8_t> front)
        : file_(std::move(file)),
          fileChannels_(static_cast<size_t>(info.channels)),
          channels_(channels),
          frames_(static_cast<uint64_t>(info.frames)),
          scale_(scale),
          front_(std::move(front)) {}

    uint64_t size() const override { return front_.size() + frames_ * frameBytes(); }

    size_t readSomeAt(uint64_t offset, void* buffer, size_t n) const override {
        std::lock_guard lock(mutex_);
        auto* out = static_cast<uint8_t*>(buffer);
        size_t done = 0;
        while (done < n && offset + done < size()) {
            const uint64_t at = offset + done;
            if (at < front_.size()) {
                const size_t k = static_cast<size_t>(std::min<uint64_t>(n - done, front_.size() - at));
                std::memcpy(out + done, front_.data() + at, k);
                done += k;
                continue;
            }
            const uint64_t frame = (at - front_.size()) / frameBytes();
            if (!decodeBlockHolding(frame)) break;
            const uint64_t blockStart = front_.size() + blockFirst_ * frameBytes();
            const size_t k =
                static_cast<size_t>(std::min<uint64_t>(n - done, block_.size() - (at - blockStart)));
            std::memcpy(out + done, block_.data() + (at - blockStart), k);
            done += k;
        }
        return done;
    }

  private:
    uint64_t frameBytes() const { return 8 * channels_; }

    // Makes block_ the encoded frames of the block that holds frame; false when the sound file fails.
    bool decodeBlockHolding(uint64_t frame) const {
        const uint64_t first = frame / kBlockFrames * kBlockFrames;
        if (!block_.empty() && first == blockFirst_) return true;
        block_.clear();
        if (first != next_ && sf_seek(file_.get(), static_cast<sf_count_t>(first), SEEK_SET) < 0)
            return false;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockFrames, frames_ - first));
        samples_.resize(want * fileChannels_);
        const sf_count_t got = sf_readf_double(file_.get(), samples_.data(), static_cast<sf_count_t>(want));
        next_ = first + static_cast<uint64_t>(std::max<sf_count_t>(got, 0));
        if (got <= 0) return false;
        block_.resize(static_cast<size_t>(got) * frameBytes());
        for (size_t i = 0; i < static_cast<size_t>(got); ++i)
            for (size_t c = 0; c < channels_; ++c)
                writeF64(block_.data() + 8 * (i * channels_ + c), samples_[i * fileChannels_ + c] * scale_);
        blockFirst_ = first;
        return true;
    }

    SoundFileHandle file_;
    size_t fileChannels_;
    size_t channels_;
    uint64_t frames_;
    double scale_;
    std::vector<uint8_t> front_;
    mutable std::mutex mutex_;
    mutable std::vector<double> samples_;
    mutable std::vector<uint8_t> block_;  // encoded frames from blockFirst_ on
    mutable uint64_t blockFirst_ = 0;
    mutable uint64_t next_ = 0;  // the frame the sound file reads next
};

// Header, first directory block (one entry) and the record's empty marker table.
std::vector<uint8_t> frontBytes(double rate, size_t channels, uint64_t frames,
                                const SoundAsSignalOptions& options) {
    SdtHeader h;
    h.sampleRate = rate;
    h.channelCount = static_cast<uint16_t>(channels);
    h.channelMask = static_cast<uint16_t>((1u << channels) - 1u);
    for (size_t k = 0; k < kMaxChannels; ++k) {
        h.units[k] = utf8ToUtf16(options.units);
        h.referenceValue[k] = options.referenceValue;
    }
    std::vector<uint8_t> front(kSdtHeaderSize + kDirectoryBlockSize + kMarkerTableSize, 0);
    h.encode(front.data());
    DirectoryBlock block;
    DirectoryEntry& e = block.entries[0];
    const CalendarTime now = localTimeNow();
    e.kind = 1;
    e.date = packEntryDate(now);
    e.time = packEntryTime(now);
    e.dataOffset = front.size();
    e.frameCount = static_cast<uint32_t>(frames);
    e.deviceType = kSignalRecordType;
    e.backSize = static_cast<uint16_t>(kMarkerTableSize);
    block.encode(front.data() + kSdtHeaderSize);
    return front;  // the marker table stays all zero: no markers
}

}  // namespace

Result<SdtContainer> OpenSoundAsSignal(const std::string& soundPath, const SoundAsSignalOptions& options) {
    auto opened = OpenSoundFile(soundPath);
    if (!opened) return opened.error();
    const SF_INFO info = opened->info;
    SoundFileHandle file = std::move(opened->file);
    if (info.channels < 1 || info.frames < 0)
        return fail(message(Word::CantReadSoundFile, {soundPath, "no channels"}));
    if (static_cast<uint64_t>(info.frames) > std::numeric_limits<uint32_t>::max())
        return fail(message(Word::CantReadSoundFile, {soundPath, "too long for one signal record"}));
    const size_t channels = std::min<size_t>(kMaxChannels, static_cast<size_t>(info.channels));
    auto front = frontBytes(info.samplerate, channels, static_cast<uint64_t>(info.frames), options);
    auto bytes = std::make_shared<SoundAsSignalBytes>(std::move(file), info, channels, options.scale,
                                                      std::move(front));
    return SdtContainer::FromFile(soundPath, File::FromSource(std::move(bytes)));
}

}  // namespace k470::acoustics
