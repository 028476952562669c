// SPDX-License-Identifier: MIT
// What the station writes down: digests, the job's hash, record lines, file names and times.
#include "station/device_facts.h"
#include "station/device_record.h"
#include "station/records_folder.h"
#include "station/sha256.h"
#include "station/station_clock.h"
#include "station/station_job.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace trevanic {
namespace {

// One row of the digest table: the message to hash and the lowercase hex digest Sha256Hex must
// return for it; the loop below unpacks the two fields in this order.
struct DigestCase {
    std::string message;
    std::string digest;
};

// FIPS 180-4's examples, and messages just before, at and past the length that needs a second
// padding block (sha256sum's digests).
TEST(Sha256, KnownDigests) {
    // SHA-256 padding adds one 0x80 byte and an 8-byte length to the message, so 55 bytes is the
    // longest message that fits one 64-byte block (55 + 1 + 8 = 64). At 56 bytes the length spills
    // into a second block, and at 64 bytes the message fills the first block and the padding takes
    // the whole second one. The million-byte case runs many blocks through the compression loop.
    const std::vector<DigestCase> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // On failure only the message's size is streamed, so the million-byte case does not flood the
    // output.
    for (const auto& [message, digest] : cases)
        EXPECT_EQ(Sha256Hex(message), digest) << message.size() << " bytes";
}

TEST(JobHash, ChangesWithEverythingThatDecidesTheFlash) {
    StationJob job;
    job.board = 0;
    job.fileName = "blink.hex";
    job.startAddress = "0x0";
    const std::string file = ":00000001FF\n";
    // Only the length is pinned, eight characters, so the test holds whatever hex text the hash
    // takes.
    const std::string hash = JobHash(job, file);
    EXPECT_EQ(hash.size(), 8u);

    // Only the folder changes here, and the hash must stay equal: JobHash reads the file's bytes
    // and the flashing settings, not where the file lies.
    StationJob elsewhere = job;
    elsewhere.folder = "/another/folder";
    EXPECT_EQ(JobHash(elsewhere, file), hash) << "the same bytes from another folder flash alike";

    // Each entry copies the base job and changes exactly one field, so a failure names the one
    // setting whose change left the hash unchanged.
    std::vector<std::pair<std::string, StationJob>> changed;
    changed.push_back({"board", job});
    changed.back().second.board = 2;
    changed.push_back({"address", job});
    changed.back().second.startAddress = "0x10000";
    changed.push_back({"verify", job});
    changed.back().second.verify = false;
    changed.push_back({"expect", job});
    changed.back().second.expect = "ready";
    // The base job leaves expect at its default, so this case requires an explicitly empty expect
    // to hash differently from that default.
    changed.push_back({"empty expect", job});
    changed.back().second.expect = "";
    for (const auto& [what, other] : changed)
        EXPECT_NE(JobHash(other, file), hash) << what;
    // Same job with one character of the file's content changed, so the bytes themselves feed the
    // hash.
    EXPECT_NE(JobHash(job, ":00000001FE\n"), hash) << "the file's bytes";
}

// Aggregate-initialised in field order, which matches the CSV header below: time, slot, slot name,
// port, serial, device, file digest, verdict, cause, expect, then the duration in seconds.
DeviceRecord SampleRecord() {
    return {"2026-12-13T10:00:01+01:00",
            "pci-0000:00:14.0-usb-0:1:1.0-port0",
            "Slot 1",
            "/dev/ttyUSB0",
            "A50285BI",
            "signature 0x1e950f",
            "abc123",
            "ok",
            "none",
            "none",
            12.345};
}

// The line gives the fields in the header's order, and the duration 12.345 is written with two
// decimals as 12.35.
TEST(DeviceRecord, CsvLineFollowsTheHeader) {
    EXPECT_EQ(RecordsCsvHeader(),
              "time,slot,slot_name,port,serial,device,file_sha256,verdict,cause,expect,duration_s");
    EXPECT_EQ(RecordCsvLine(SampleRecord()),
              "2026-12-13T10:00:01+01:00,pci-0000:00:14.0-usb-0:1:1.0-port0,Slot 1,/dev/ttyUSB0,A50285BI,"
              "signature 0x1e950f,abc123,ok,none,none,12.35");
}

// A field holding a comma or a double quote is wrapped in double quotes with each inner quote
// doubled, so Left, "front" becomes "Left, ""front""". A whole duration of 3 still gets two
// decimals, 3.00.
TEST(DeviceRecord, CsvQuotesWhatWouldSplitAField) {
    DeviceRecord record = SampleRecord();
    record.slotName = "Left, \"front\"";
    record.device = "ESP32-D0WD-V3, MAC 24:0a:c4:12:34:56";
    record.durationSeconds = 3;
    const std::string line = RecordCsvLine(record);
    EXPECT_NE(line.find(",\"Left, \"\"front\"\"\","), std::string::npos) << line;
    EXPECT_NE(line.find(",\"ESP32-D0WD-V3, MAC 24:0a:c4:12:34:56\","), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(",3.00")) << line;
}

TEST(DeviceRecord, JsonLineHasTheSameFields) {
    DeviceRecord record = SampleRecord();
    record.slotName = "say \"hi\"\\\n";
    // Keys are the CSV header's names, strings are quoted, and the duration is a bare number with
    // the same two decimals as the CSV.
    EXPECT_EQ(RecordJsonLine(record),
              R"({"time":"2026-12-13T10:00:01+01:00","slot":"pci-0000:00:14.0-usb-0:1:1.0-port0",)"
              R"("slot_name":"say \"hi\"\\\n","port":"/dev/ttyUSB0","serial":"A50285BI",)"
              R"("device":"signature 0x1e950f","file_sha256":"abc123","verdict":"ok","cause":"none",)"
              R"("expect":"none","duration_s":12.35})");
}

// In the time, colons become hyphens, so 10:00:01+01:00 turns into 10-00-01+01-00. In the
// location, colons, parentheses, # and / become underscores while dots stay. The two parts are
// joined by a hyphen and get .log, so ../../etc/x gives t-.._.._etc_x.log and no separator is left
// to climb out of the folder.
TEST(DeviceRecord, LogNamesHoldNoColonsOrSeparators) {
    EXPECT_EQ(DeviceLogName("2026-12-13T10:00:01+01:00", "pci-0000:00:14.0-usb-0:1:1.0-port0"),
              "2026-12-13T10-00-01+01-00-pci-0000_00_14.0-usb-0_1_1.0-port0.log");
    EXPECT_EQ(DeviceLogName("2026-12-13T10:00:01-04:30", "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)"),
              "2026-12-13T10-00-01-04-30-PCIROOT_0__PCI_1400__USBROOT_0__USB_2_.log");
    EXPECT_EQ(DeviceLogName("t", "../../etc/x"), "t-.._.._etc_x.log");
}

TEST(StationClock, IsoTimeCarriesTheOffset) {
    // std::tm counts years from 1900 and months from zero, hence the subtraction and the 11.
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 3;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    // Offsets are seconds east of UTC: 3600 gives +01:00, 19800 (5.5 hours) gives +05:30, and
    // -16200 gives -04:30.
    const std::vector<std::pair<long, std::string>> cases = {
        {0, "2026-12-03T09:05:07+00:00"},
        {3600, "2026-12-03T09:05:07+01:00"},
        {19800, "2026-12-03T09:05:07+05:30"},
        {-16200, "2026-12-03T09:05:07-04:30"},
    };
    for (const auto& [offset, text] : cases)
        EXPECT_EQ(IsoTimeText(local, offset), text);
    // The real clock is checked only for its length: 19 characters of date and time plus 6 for the
    // signed hh:mm offset make 25.
    const std::string now = SystemStationClock().IsoNow();
    EXPECT_EQ(now.size(), 25u) << now;
}

// A signature is taken whether the line says device or Device, and a \r before the newline is not
// kept. A chip line yields the chip name without its revision, joined to the MAC by ", MAC ".
// Output with neither gives an empty string.
TEST(DeviceFacts, WhatTheToolSaidAboutTheChip) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"avrdude: AVR device initialized\navrdude: device signature = 0x1e950f (probably m328p)\n",
         "signature 0x1e950f"},
        {"avrdude: Device signature = 0x1e9514\r\navrdude: Expected signature for ATmega328P is 1E 95 0F\n",
         "signature 0x1e9514"},
        {"Detecting chip type... ESP32\nChip is ESP32-D0WD-V3 (revision v3.0)\nFeatures: WiFi\n"
         "MAC: 24:0a:c4:12:34:56\n",
         "ESP32-D0WD-V3, MAC 24:0a:c4:12:34:56"},
        {"Chip is ESP8266EX\nMAC: 5c:cf:7f:00:00:01\n", "ESP8266EX, MAC 5c:cf:7f:00:00:01"},
        {"avrdude: stk500_recv(): programmer is not responding\n", ""},
    };
    for (const auto& [output, facts] : cases)
        EXPECT_EQ(DeviceFactsOf(output), facts) << output;
}

class RecordsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the run's random seed and the test's name, so tests and runs do
        // not share a folder; it is removed before each test in case an earlier run left it
        // behind.
        folder_ = std::filesystem::temp_directory_path() /
                  ("trevanic-records-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Read(const std::string& name) {
        std::ifstream file(folder_ / name, std::ios::binary);
        // Reads the whole file as bytes; a file that is missing gives an empty string, because the
        // failed stream yields no characters.
        return {std::istreambuf_iterator<char>(file), {}};
    }

    std::filesystem::path folder_;
};

TEST_F(RecordsFolderTest, AppendsAcrossSessionsWithOneHeader) {
    DeviceRecord first = SampleRecord();
    DeviceRecord second = SampleRecord();
    second.verdict = "failed";
    {
        // The nested folder does not exist yet, so the constructor must create it, parents
        // included.
        RecordsFolder records((folder_ / "nested").string());
        records.Append(first);
        // Flushed at once: what a crash right now would leave.
        EXPECT_EQ(Read("nested/records.jsonl"), RecordJsonLine(first) + "\n");
    }
    // A second RecordsFolder on the same folder stands for a new session: it must append, not
    // truncate, and must not write the CSV header again.
    RecordsFolder again((folder_ / "nested").string());
    again.Append(second);
    EXPECT_EQ(Read("nested/records.csv"), std::string(RecordsCsvHeader()) + "\n" + RecordCsvLine(first) +
                                              "\n" + RecordCsvLine(second) + "\n");
    EXPECT_EQ(Read("nested/records.jsonl"), RecordJsonLine(first) + "\n" + RecordJsonLine(second) + "\n");
}

// Each OpenLog result is a temporary that is destroyed at the end of its statement, before the
// second open of the same name.
TEST_F(RecordsFolderTest, ALogNameTakenAlreadyGetsANumber) {
    RecordsFolder records(folder_.string());
    records.OpenLog("a.log")->Write("first\n");
    records.OpenLog("a.log")->Write("second\n");
    // The taken name keeps its first text, and the second log gets -2 before the extension.
    EXPECT_EQ(Read("a.log"), "first\n");
    EXPECT_EQ(Read("a-2.log"), "second\n");
}

TEST_F(RecordsFolderTest, AFolderThatCannotBeMadeIsNamed) {
    // A plain file named file is put where the records folder's parent should be, so creating the
    // folder must fail.
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "file") << "x";
    try {
        RecordsFolder records((folder_ / "file" / "records").string());
        FAIL() << "made a folder inside a file";
    } catch (const std::runtime_error& error) {
        // The error text must contain the folder's path, which is checked through its last part,
        // records.
        EXPECT_NE(std::string(error.what()).find("records"), std::string::npos);
    }
}

} // namespace
} // namespace trevanic
