// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces of JSON text (RFC 8259) for the machine-readable outputs of k470-cli.
#pragma once

#include <string>
#include <string_view>

namespace k470::cli {

// A string in quotes: '"', '\' and control characters escaped, bytes that are not UTF-8 (a file name may
// hold any) as U+FFFD, so that the text is valid UTF-8 whatever it came from.
void appendJsonString(std::string& out, std::string_view text);
// A number in the shortest form that reads back the same, without the C locale; null when not finite.
void appendJsonNumber(std::string& out, double value);
// "key": as the start of a member; a comma in front unless first.
void appendJsonKey(std::string& out, std::string_view key, bool first = false);

}  // namespace k470::cli
