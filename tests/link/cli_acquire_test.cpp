// SPDX-License-Identifier: GPL-3.0-or-later
// k470-cli acquire and trigger, run as a user would, against the simulator on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "base/named_event.h"
#include "data/bin_file.h"
#include "sim/simulator.h"
#include "support/temp_dir.h"

namespace k470 {
namespace {

int run(const std::string& args, const std::string& log, const std::string& prefix = {}) {
    int rc = std::system((prefix + std::string(K470_CLI) + " " + args + " 2>" + log).c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::unique_ptr<Simulator> startSim(SimulatorOptions o) {
    o.port = 0;
    auto s = Simulator::Start(o);
    return s.ok() ? std::move(*s) : nullptr;
}

TEST(CliAcquireTest, RecordsOverTcpAndSendsTheCommandsOfARecording) {
    SimulatorOptions o;
    o.type = 12;
    o.vin = 0x00C0FFEE;
    o.garbage = true;
    auto sim = startSim(o);
    ASSERT_TRUE(sim);
    test::TempDir dir;
    const std::string out = dir.file("out.bin");
    ASSERT_EQ(run("acquire --tcp 127.0.0.1 --bind 127.0.0.1 --port " + std::to_string(sim->tcpPort()) +
                      " --period 1 --count 2 -o " + out,
                  dir.file("log")),
              0)
        << test::readText(dir.file("log"));
    auto file = BinFile::Open(out);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(file->recordCount(), 2);
    for (int k = 1; k <= 2; ++k) {
        auto r = file->ReadRecord(k);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->header.vin, 0x00C0FFEEu);
        EXPECT_EQ(r->header.deviceType, 12);
        EXPECT_GT(r->levels[0], 30.0);
    }
    for (int i = 0; i < 200 && sim->receivedBytes().size() < 8; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Start, reset, start/stop (the instrument was not running), and stop at the end.
    EXPECT_EQ(sim->receivedBytes(), (std::vector<uint8_t>{0xA0, 0x1A, 0xA0, 0x3A, 0xA0, 0x4A, 0xA0, 0x2A}));
    // A log gets the count at the end, not the progress a terminal shows.
    const std::string log = test::readText(dir.file("log"));
    EXPECT_NE(log.find("2 records written to " + out), std::string::npos) << log;
    EXPECT_EQ(log.find("autorecording"), std::string::npos) << log;
    EXPECT_EQ(log.find("connecting"), std::string::npos) << log;
}

TEST(CliAcquireTest, AnInstrumentAlreadyRunningIsOnlyReset) {
    SimulatorOptions o;
    o.runningAtStart = true;
    auto sim = startSim(o);
    ASSERT_TRUE(sim);
    test::TempDir dir;
    ASSERT_EQ(
        run("acquire --tcp 127.0.0.1 --port " + std::to_string(sim->tcpPort()) + " -o " + dir.file("r.bin"),
            dir.file("log")),
        0)
        << test::readText(dir.file("log"));
    for (int i = 0; i < 200 && sim->receivedBytes().size() < 6; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sim->receivedBytes(), (std::vector<uint8_t>{0xA0, 0x1A, 0xA0, 0x3A, 0xA0, 0x2A}));
    auto r = BinFile::Open(dir.file("r.bin"))->ReadRecord(1);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->tail.intervalKnown());  // counted from the reset while the instrument runs
    EXPECT_EQ(r->tail.intervalHours, 0);
    EXPECT_EQ(r->tail.intervalMinutes, 0);
    EXPECT_LE(r->tail.intervalSeconds, 2);
}

TEST(CliAcquireTest, ADroppedConnectionEndsTheRecordingKeepingItsRecords) {
    SimulatorOptions o;
    o.dropAfter = 100;  // three seconds after the start command, nearly two into the recording
    auto sim = startSim(o);
    ASSERT_TRUE(sim);
    test::TempDir dir;
    EXPECT_EQ(run("acquire --tcp 127.0.0.1 --port " + std::to_string(sim->tcpPort()) +
                      " --period 1 --count 10 -o " + dir.file("d.bin"),
                  dir.file("log")),
              1);
    const std::string log = test::readText(dir.file("log"));
    // Reported as what it is, as soon as the link sees it.
    EXPECT_NE(log.find("k470-cli: The instrument closed the connection"), std::string::npos) << log;
    auto file = BinFile::Open(dir.file("d.bin"));
    ASSERT_TRUE(file.ok());
    EXPECT_GE(file->recordCount(), 1);
    EXPECT_LE(file->recordCount(), 2);
    EXPECT_NE(log.find(std::to_string(file->recordCount()) + " records written"), std::string::npos) << log;
}

// A connect that fails names the link, the device or address, and the system's reason; the window's fixed
// texts ("Can't found tele adapter") are not what the command line says.
TEST(CliAcquireTest, FailuresNameTheLinkTheAddressAndTheSystemsReason) {
    test::TempDir dir;
    const std::string log = dir.file("log");
    const std::string a = " -o " + dir.file("a.bin");
    // An adapter that takes the connection but has no instrument behind it.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(s, 4), 0);
    socklen_t len = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &len);
    const std::string silent = std::to_string(ntohs(address.sin_port));
    const std::string nothing = dir.file("nothing");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;  // the whole of standard error
    } cases[] = {
        {"acquire --tcp 127.0.0.1 --port 1" + a, 1,
         "k470-cli: can't connect over TCP to 127.0.0.1:1: Connection refused\n"},
        // 192.0.2.0/24 is for documentation: no interface of this machine has such an address.
        {"acquire --tcp 127.0.0.1 --bind 192.0.2.7 --port 1" + a, 1,
         "k470-cli: can't connect over TCP to 127.0.0.1:1 from 192.0.2.7: Cannot assign requested address\n"},
        {"acquire --tcp 127.0.0.1 --port " + silent + a, 1,
         "k470-cli: no answer from an instrument over TCP at 127.0.0.1:" + silent + "\n"},
        {"acquire --usb " + nothing + a, 1,
         "k470-cli: can't connect over USB to " + nothing + ": No such file or directory\n"},
        {"acquire --usb /dev/null" + a, 1,
         "k470-cli: can't connect over USB to /dev/null: not a serial device\n"},
        {"acquire --tcp 192.168.4.300" + a, 2,
         "k470-cli: --tcp takes a dotted IPv4 address, not '192.168.4.300'\nTry 'k470-cli acquire "
         "--help'.\n"},
        {"acquire --tcp 127.0.0.1 --bind localhost" + a, 2,
         "k470-cli: --bind takes a dotted IPv4 address, not 'localhost'\nTry 'k470-cli acquire --help'.\n"},
        {"acquire --tcp 127.0.0.1 --count 300001" + a, 2,
         "k470-cli: --count takes a number from 1 to 300000, not '300001'\nTry 'k470-cli acquire --help'.\n"},
        {"acquire --tcp 127.0.0.1 --period 0" + a, 2,
         "k470-cli: --period takes whole seconds from 1 to 4294967, not '0'\nTry 'k470-cli acquire "
         "--help'.\n"},
        {"acquire --tcp 127.0.0.1 --usb" + a, 2,
         "k470-cli: give either --tcp ADDRESS or --usb [DEVICE]\nTry 'k470-cli acquire --help'.\n"},
        {"acquire --tcp 127.0.0.1", 2,
         "k470-cli: give the output file with -o\nTry 'k470-cli acquire --help'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args, log), c.exitCode);
        EXPECT_EQ(test::readText(log), c.message);
        EXPECT_FALSE(std::filesystem::exists(dir.file("a.bin")));
    }
    ::close(s);
}

TEST(CliAcquireTest, AStreamingInstrumentHasNoRecordsToSave) {
    SimulatorOptions o;
    o.tcp = false;
    o.pty = true;
    o.type = 26;
    auto sim = startSim(o);
    ASSERT_TRUE(sim);
    test::TempDir dir;
    auto acquiring = std::async(std::launch::async, [&] {
        return run("acquire --usb " + sim->ptyPath() + " -o " + dir.file("s.bin"), dir.file("log"));
    });
    ASSERT_EQ(acquiring.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(acquiring.get(), 1);
    EXPECT_NE(test::readText(dir.file("log")).find("raw signal stream, which has no records to save"),
              std::string::npos)
        << test::readText(dir.file("log"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.bin")));
    // No wake-up bytes and no start command; only the stop.
    for (int i = 0; i < 200 && sim->receivedBytes().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sim->receivedBytes(), (std::vector<uint8_t>{0xA0, 0x2A}));
}

TEST(CliAcquireTest, TriggerStartsAnArmedRecordingOverUsb) {
    SimulatorOptions o;
    o.tcp = false;
    o.pty = true;
    o.type = 23;
    auto sim = startSim(o);
    ASSERT_TRUE(sim);
    auto event = NamedEvent::Open(kAutoSaveEventName);
    ASSERT_TRUE(event.ok());
    event->Reset();
    test::TempDir dir;
    auto acquiring = std::async(std::launch::async, [&] {
        return run("acquire --usb " + sim->ptyPath() + " --trigger --count 1 -o " + dir.file("t.bin"),
                   dir.file("log"));
    });
    // Armed: nothing is written until the trigger.
    ASSERT_EQ(acquiring.wait_for(std::chrono::milliseconds(2500)), std::future_status::timeout);
    EXPECT_EQ(sim->state().resets, 0);
    ASSERT_EQ(run("trigger", dir.file("tlog")), 0);
    ASSERT_EQ(acquiring.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(acquiring.get(), 0) << test::readText(dir.file("log"));
    EXPECT_EQ(sim->state().resets, 1);
    EXPECT_EQ(BinFile::Open(dir.file("t.bin"))->recordCount(), 1);
    EXPECT_FALSE(event->IsSet());  // the recording clears it when it ends
}

TEST(CliAcquireTest, AnArmedRecordingGivesUpWhenTheInstrumentFallsSilent) {
    SimulatorOptions o;
    o.tcp = false;
    o.pty = true;
    o.silenceAfter = 40;  // about a second after the connect
    auto sim = startSim(o);
    ASSERT_TRUE(sim);
    auto event = NamedEvent::Open(kAutoSaveEventName);
    ASSERT_TRUE(event.ok());
    event->Reset();
    test::TempDir dir;
    // Bounded from outside: a recording that waits for ever ends with the timeout's exit code.
    const int code = run("acquire --usb " + sim->ptyPath() + " --trigger --count 1 -o " + dir.file("t.bin"),
                         dir.file("log"), "timeout 20 ");
    const std::string log = test::readText(dir.file("log"));
    EXPECT_EQ(code, 1) << log;
    EXPECT_NE(log.find("k470-cli: the instrument sent nothing for 3 s; the records written so far stay"),
              std::string::npos)
        << log;
    EXPECT_EQ(BinFile::Open(dir.file("t.bin"))->recordCount(), 0);
}

TEST(CliAcquireTest, SettingsFilesOfKilledRunsAreRemovedOnTheNextStart) {
    test::TempDir dir;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = dir.file("k470-acquire-" + std::to_string(gone) + ".ini");
    const std::string live = dir.file("k470-acquire-" + std::to_string(::getpid()) + ".ini");
    const std::string other = dir.file("k470-acquire-notes.ini");
    for (const std::string& f : {stale, live, other}) test::writeBytes(f, {'[', ']'});
    EXPECT_EQ(run("acquire --tcp 127.0.0.1 --port 1 -o " + dir.file("a.bin"), dir.file("log"),
                  "TMPDIR=" + dir.path() + " "),
              1);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));   // a run that still goes on keeps its file
    EXPECT_TRUE(std::filesystem::exists(other));  // not one of ours
    // And the run removed its own.
    size_t ours = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        ours += e.path().filename().string().starts_with("k470-acquire-") ? 1 : 0;
    EXPECT_EQ(ours, 2u);
}

}  // namespace
}  // namespace k470
