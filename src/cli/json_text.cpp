// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_text.h"

#include <charconv>
#include <cmath>

#include "base/text_encoding.h"

namespace k470::cli {

void appendJsonString(std::string& out, std::string_view text) {
    // Through UTF-16 and back: malformed sequences and lone surrogates come out as U+FFFD.
    const std::string valid = utf16ToUtf8(utf8ToUtf16(text));
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

void appendJsonKey(std::string& out, std::string_view key, bool first) {
    if (!first) out += ',';
    appendJsonString(out, key);
    out += ':';
}

}  // namespace k470::cli
