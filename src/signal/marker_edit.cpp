// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/marker_edit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/byte_order.h"
#include "base/lexicon.h"
#include "base/number_format.h"
#include "base/safe_write.h"
#include "data/sdt_container.h"
#include "signal/signal_record.h"

namespace k470 {

namespace {

// Bytes that replace the file's own at an offset.
struct Patch {
    uint64_t at = 0;
    std::vector<uint8_t> bytes;
};

// Copies the file to a new one under its name, with the patches applied and the tail appended.
Status rewrite(const SdtContainer& file, const std::vector<Patch>& patches,
               const std::vector<uint8_t>& tail) {
    auto out = OutputFile::Create(file.path());
    if (!out) return out.error();
    std::vector<uint8_t> piece(1 << 20);
    const uint64_t size = file.size();
    for (uint64_t at = 0; at < size;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - at));
        if (!file.file().readAt(at, piece.data(), n)) return fail(lexicon().cantOpenFile(file.path()));
        for (const Patch& p : patches)
            for (size_t i = 0; i < p.bytes.size(); ++i)
                if (p.at + i >= at && p.at + i < at + n) piece[p.at + i - at] = p.bytes[i];
        if (!out->file().write(piece.data(), n)) return fail(lexicon().cantWriteFile(file.path()));
        at += n;
    }
    if (!tail.empty() && !out->file().write(tail.data(), tail.size()))
        return fail(lexicon().cantWriteFile(file.path()));
    return out->Commit();
}

Result<MarkerBlock> nameBlock(uint32_t frame, const std::u16string& name) {
    if (name.size() > kMarkerNameBytes / 2) return fail("A marker's name has at most 80 characters");
    MarkerBlock b;
    b.frame = frame;
    for (size_t i = 0; i < name.size(); ++i) writeU16(b.nameField.data() + 2 * i, name[i]);
    return b;
}

std::vector<uint8_t> tableBytes(const MarkerTable& table) {
    std::vector<uint8_t> bytes(kMarkerTableSize);
    table.encode(bytes.data());
    return bytes;
}

}  // namespace

Status EditMarkers(const std::string& path, const MarkerEdit& edit) {
    auto file = SdtContainer::Open(path);
    if (!file) return file.error();
    auto entries = file->signalEntries();
    if (!entries) return entries.error();
    if (edit.record < 1 || static_cast<size_t>(edit.record) > entries->size())
        return fail("The file has no record " + std::to_string(edit.record));
    const DirectoryEntry& entry = (*entries)[static_cast<size_t>(edit.record - 1)].entry;
    if (entry.backSize == 0) return fail("Record " + std::to_string(edit.record) + " has no marker table");
    auto table = readMarkerTable(*file, entry);
    if (!table) return table.error();
    const uint64_t tableAt = entry.dataOffset - kMarkerTableSize;
    std::vector<Patch> patches;
    std::vector<uint8_t> tail;
    const bool bySlot = edit.kind != MarkerEditKind::Add;
    if (bySlot && (edit.slot < 1 || edit.slot > static_cast<int>(kMarkerSlots) ||
                   table->blockOffsets[static_cast<size_t>(edit.slot - 1)] == 0))
        return fail("Record " + std::to_string(edit.record) + " has no marker " + std::to_string(edit.slot));
    const size_t slot = bySlot ? static_cast<size_t>(edit.slot - 1) : 0;
    if (edit.kind == MarkerEditKind::Delete) {
        table->blockOffsets[slot] = 0;
        patches.push_back({tableAt, tableBytes(*table)});
    } else if (edit.kind == MarkerEditKind::Rename) {
        const uint64_t at = table->blockOffsets[slot];
        uint8_t bytes[kMarkerBlockSize];
        if (at > file->size() || file->size() - at < kMarkerBlockSize ||
            !file->file().readAt(at, bytes, sizeof bytes))
            return fail("Marker " + std::to_string(edit.slot) + " lies outside the file");
        auto block = nameBlock(MarkerBlock::decode(bytes).frame, edit.name);
        if (!block) return block.error();
        std::vector<uint8_t> encoded(kMarkerBlockSize);
        block->encode(encoded.data());
        patches.push_back({at, encoded});
    } else {
        const double frame = std::round(edit.seconds * file->header().sampleRate);
        if (!(frame >= 0.0 && frame < static_cast<double>(entry.frameCount)))
            return fail("The record is shorter than " + formatGeneral(edit.seconds, 10) + " s");
        const auto free = std::find(table->blockOffsets.begin(), table->blockOffsets.end(), 0u);
        if (free == table->blockOffsets.end())
            return fail("Record " + std::to_string(edit.record) + " holds 15 markers already");
        auto block = nameBlock(static_cast<uint32_t>(frame), edit.name);
        if (!block) return block.error();
        *free = file->size();
        patches.push_back({tableAt, tableBytes(*table)});
        tail.resize(kMarkerBlockSize);
        block->encode(tail.data());
    }
    return rewrite(*file, patches, tail);
}

}  // namespace k470
