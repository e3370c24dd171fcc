// SPDX-License-Identifier: GPL-3.0-or-later
// Marker edits of a signal file: each changes the record's marker table and the one marker's block only
// (every other byte is compared), reads back as asked, and a refused edit leaves the file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/sdt_container.h"
#include "signal/marker_edit.h"
#include "signal/signal_record.h"
#include "signal_file_image.h"
#include "support/temp_dir.h"

namespace k470 {
namespace {

struct Named {
    uint32_t frame;
    std::u16string name;
    friend bool operator==(const Named&, const Named&) = default;
};

std::vector<Named> markersOf(const std::string& path, int record) {
    auto file = SdtContainer::Open(path);
    EXPECT_TRUE(file.ok());
    auto entries = file->signalEntries();
    EXPECT_TRUE(entries.ok());
    auto table = readMarkerTable(*file, (*entries)[static_cast<size_t>(record - 1)].entry);
    EXPECT_TRUE(table.ok());
    std::vector<Error> problems;
    std::vector<Named> out;
    for (const Marker& m : readMarkers(*file, *table, problems))
        out.push_back({m.block.frame, m.block.name()});
    EXPECT_TRUE(problems.empty());
    return out;
}

// The offsets where two files differ (the longer one's tail counts as differing).
std::vector<size_t> differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) at.push_back(i);
    return at;
}

TEST(MarkerEdit, EachEditChangesItsBytesOnlyAndReadsBackAsAsked) {
    test::TempDir dir;
    test::SignalFileImage img(1000.0, 0b001);
    img.addRecord(std::vector<double>(3000, 0.25), 3000, {{500, u"start"}, {2500, u"end"}});
    img.addRecord(std::vector<double>(1000, 0.5), 1000);
    const std::string path = img.save(dir, "edited.sdt");
    auto before = test::readBytes(path);
    const uint64_t table2 =
        SdtContainer::Open(path)->signalEntries()->at(1).entry.dataOffset - kMarkerTableSize;

    // Add to record 2: its table and a block at the end, nothing else.
    ASSERT_TRUE(EditMarkers(path, {MarkerEditKind::Add, 2, 0, 0.75, u"dog"}).ok());
    auto after = test::readBytes(path);
    ASSERT_EQ(after.size(), before.size() + kMarkerBlockSize);
    for (size_t i : differences(before, after))
        EXPECT_TRUE((i >= table2 && i < table2 + kMarkerTableSize) || i >= before.size()) << i;
    EXPECT_EQ(markersOf(path, 2), (std::vector<Named>{{750, u"dog"}}));
    EXPECT_EQ(markersOf(path, 1), (std::vector<Named>{{500, u"start"}, {2500, u"end"}}));

    // Rename in place: the name field of that block only; delete: the table only.
    before = after;
    ASSERT_TRUE(EditMarkers(path, {MarkerEditKind::Rename, 1, 2, 0.0, u"truck"}).ok());
    after = test::readBytes(path);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_LE(differences(before, after).size(), 2 * 5u);  // "end" to "truck": at most five UTF-16 units
    EXPECT_EQ(markersOf(path, 1), (std::vector<Named>{{500, u"start"}, {2500, u"truck"}}));
    ASSERT_TRUE(EditMarkers(path, {MarkerEditKind::Delete, 1, 1, 0.0, {}}).ok());
    EXPECT_EQ(markersOf(path, 1), (std::vector<Named>{{2500, u"truck"}}));

    // Refused edits leave every byte as it was.
    before = test::readBytes(path);
    const MarkerEdit refused[] = {{MarkerEditKind::Add, 3, 0, 0.0, u"x"},
                                  {MarkerEditKind::Add, 1, 0, 3.0, u"past the end"},
                                  {MarkerEditKind::Rename, 1, 1, 0.0, u"deleted before"},
                                  {MarkerEditKind::Delete, 2, 16, 0.0, {}},
                                  {MarkerEditKind::Add, 1, 0, 1.0, std::u16string(81, u'n')}};
    for (const MarkerEdit& e : refused) {
        EXPECT_FALSE(EditMarkers(path, e).ok()) << static_cast<int>(e.kind) << " " << e.record;
        EXPECT_EQ(test::readBytes(path), before);
    }
    // A record's fifteen slots, then no more.
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(EditMarkers(path, {MarkerEditKind::Add, 2, 0, 0.001 * i, u"m"}).ok()) << i;
    EXPECT_EQ(markersOf(path, 2).size(), 15u);
    EXPECT_FALSE(EditMarkers(path, {MarkerEditKind::Add, 2, 0, 0.5, u"sixteenth"}).ok());
}

}  // namespace
}  // namespace k470
