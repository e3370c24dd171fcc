// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of the markers of a record of a signal file, made as the user owns them: a new file takes the old
// one's name whole (base/safe_write.h), so an edit is all or nothing, and every byte of it stays as it was
// but the record's marker table, the renamed marker's block, and a new marker's block appended at the end.
#pragma once

#include <string>

#include "base/result.h"

namespace k470 {

enum class MarkerEditKind { Add, Rename, Delete };

struct MarkerEdit {
    MarkerEditKind kind = MarkerEditKind::Add;
    int record = 1;        // among the file's records, from 1
    int slot = 0;          // Rename, Delete: the marker's slot, 1 to 15
    double seconds = 0.0;  // Add: where in the record
    std::u16string name;   // Add, Rename: at most 80 UTF-16 units
};

// Fails, leaving the file as it was, for a record or marker that does not exist, a time beyond the record,
// a record whose 15 slots are used or that has no marker table, a name too long, or a file that cannot be
// read or written.
Status EditMarkers(const std::string& path, const MarkerEdit& edit);

}  // namespace k470
