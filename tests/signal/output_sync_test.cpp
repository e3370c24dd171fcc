// SPDX-License-Identifier: GPL-3.0-or-later
// Which outputs are pushed to the disk: recordings from an instrument at every record boundary and at their
// end, outputs made from inputs (conversions, sample files) only when asked. This test program puts its own
// fsync in front of the C library's, so that every sync call of the code under test is seen with the file it
// was made on.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "base/safe_write.h"
#include "data/bin_file.h"
#include "data/sample_records.h"
#include "signal/sample_signals.h"
#include "signal/sdt_conversion.h"
#include "signal/signal_recorder.h"
#include "support/temp_dir.h"

namespace {

std::mutex syncedMutex;
std::vector<std::string> syncedPaths;

}  // namespace

// Seen by every object of this program in place of the C library's fsync (the executable's definition
// comes first in symbol lookup); the real sync still happens.
extern "C" int fsync(int fd) {
    char link[4096];
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(name.c_str(), link, sizeof link - 1);
    {
        std::lock_guard lock(syncedMutex);
        syncedPaths.emplace_back(link, n > 0 ? static_cast<size_t>(n) : 0);
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace k470 {
namespace {

class OutputSyncTest : public ::testing::Test {
  protected:
    void SetUp() override { takeSynced(); }
    void TearDown() override { SetSyncDerivedOutputs(false); }
    // The paths synced since the last call.
    static std::vector<std::string> takeSynced() {
        std::lock_guard lock(syncedMutex);
        return std::exchange(syncedPaths, {});
    }
    static long syncsOf(const std::vector<std::string>& synced, const std::string& path) {
        return std::count(synced.begin(), synced.end(), path);
    }
    test::TempDir dir;
};

TEST_F(OutputSyncTest, OutputsMadeFromInputsAreNotSyncedUnlessAsked) {
    const std::string sdt = dir.file("cal.sdt");
    ASSERT_TRUE(WriteSampleSignalFile(SampleSignalKind::Calibrator, sdt));
    auto converted = ConvertSdtToWav(sdt, RecordSelection::All(), {});
    ASSERT_TRUE(converted);
    ASSERT_TRUE(converted->complete());
    ASSERT_TRUE(WriteFileSafely(dir.file("table.txt"), "text"));
    EXPECT_EQ(takeSynced(), std::vector<std::string>{});

    SetSyncDerivedOutputs(true);
    ASSERT_TRUE(WriteFileSafely(dir.file("table.txt"), "again"));
    const auto synced = takeSynced();
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_NE(synced[0].find("/.table.txt."), std::string::npos) << synced[0];  // the file, before its rename
    EXPECT_EQ(synced[1], dir.path());                                           // then the rename
}

TEST_F(OutputSyncTest, ALevelRecordingIsSyncedAtEveryRecordAndAtItsEnd) {
    const std::string path = dir.file("auto.bin");
    auto w = BinFileAppender::Create(path);
    ASSERT_TRUE(w);
    SampleRecordOptions o;
    o.type = 3;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(w->Append(makeSampleRecord(o).value(), {2026, 12, 10, 8, 30, i}));
        EXPECT_EQ(syncsOf(takeSynced(), path), 1) << "record " << i;
    }
    ASSERT_TRUE(w->Close());
    EXPECT_EQ(syncsOf(takeSynced(), path), 1);
}

TEST_F(OutputSyncTest, AStreamRecordingIsSyncedAtEveryRecordBoundaryAndAtItsEnd) {
    ManualClock clock{0};
    SignalRecorder recorder({clock, [] { return CalendarTime{2026, 12, 10, 9, 30, 0}; }, {}});
    SdtHeader h;
    h.sampleRate = 8000.0;
    h.channelMask = 1;
    h.units = {u"Pa", u"", u""};
    h.referenceValue = {2e-5, 1.0, 1.0};
    const std::string path = dir.file("stream.sdt");
    ASSERT_TRUE(recorder.Start(path, h, {}));
    EXPECT_EQ(syncsOf(takeSynced(), path), 1);  // the header and the first record's entry
    const std::vector<double> frames(800, 0.25);
    for (int record = 0; record < 2; ++record) {
        ASSERT_TRUE(recorder.Append(frames));
        EXPECT_EQ(syncsOf(takeSynced(), path), 0) << "samples alone are not a boundary";
        ASSERT_TRUE(recorder.NextRecord());
        EXPECT_EQ(syncsOf(takeSynced(), path), 1) << "boundary " << record;
    }
    ASSERT_TRUE(recorder.Stop());
    EXPECT_EQ(syncsOf(takeSynced(), path), 1);
}

}  // namespace
}  // namespace k470
