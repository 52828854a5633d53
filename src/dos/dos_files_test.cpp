#include "dos/dos_files.h"

#include <gtest/gtest.h>

#include "dos/error_table.h"
#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

TEST(ErrorTable, CodesCriticalCodesAndTexts) {
  EXPECT_EQ(CodeToNumber(0), 0);
  EXPECT_EQ(CodeToNumber(2), 53);
  EXPECT_EQ(CodeToNumber(18), 53);
  EXPECT_EQ(CodeToNumber(19), 64);
  EXPECT_EQ(CodeToNumber(32), 87);
  EXPECT_EQ(CodeToNumber(33), 127);
  EXPECT_EQ(CodeToNumber(200), 127);
  EXPECT_EQ(CriticalToNumber(0), 70);
  EXPECT_EQ(CriticalToNumber(9), 27);
  EXPECT_EQ(CriticalToNumber(10), 25);
  EXPECT_EQ(CriticalToNumber(13), 127);
  EXPECT_EQ(DosErrorText(0), "Undefined error");
  EXPECT_EQ(DosErrorText(127), "Undefined error");
  EXPECT_EQ(DosErrorText(-1), "Undefined error");
  EXPECT_EQ(DosErrorText(100), "Insufficient number of elements");
  EXPECT_EQ(DosErrorText(86), "Sharing conflict");
}

// Every host failure the layer can meet, and the number and text it gives.
TEST(DosFiles, HostFailuresBecomeDosErrorNumbers) {
  struct Case {
    HostError error;
    int16_t number;
    const char* text;
  } cases[] = {
      {HostError::kNotFound, 53, "File not found"},
      {HostError::kPathNotFound, 76, "Path not found"},
      {HostError::kTooManyOpen, 78, "Too many handles"},
      {HostError::kAccessDenied, 75, "Access denied"},
      {HostError::kBadHandle, 52, "Bad file number"},
      {HostError::kCrossDevice, 74, "Rename across disks"},
      {HostError::kNameTooLong, 64, "Bad filename"},
      {HostError::kNoSpace, 61, "Disk is full"},
      {HostError::kSharing, 86, "Sharing conflict"},
      {HostError::kReadOnlyFs, 70, "Write protect violation"},
      {HostError::kIo, 57, "Device I/O error"},
      {HostError::kNoDevice, 68, "Device unavailable"},
      {HostError::kOther, 127, "Undefined error"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("A.DAT", "x");
    host.FailOn(Op::kOpen, "A.DAT", c.error);
    DosFiles files(host);
    EXPECT_EQ(files.DosOpen("A.DAT", Access::Read, Sharing::Compatibility), -1);
    EXPECT_TRUE(files.DosFailed());
    EXPECT_EQ(files.DosErrorNumber(), c.number);
    EXPECT_EQ(DosErrorText(files.DosErrorNumber()), c.text);
  }
}

TEST(DosFiles, OpenChecksNameAndModesBeforeTheHost) {
  FakeHost host;
  DosFiles files(host);
  EXPECT_EQ(files.DosOpen(std::string(65, 'A'), 0, 0), -1);
  EXPECT_EQ(files.DosErrorNumber(), 64);
  EXPECT_EQ(files.DosOpen("", 0, 0), -1);
  EXPECT_EQ(files.DosErrorNumber(), 64);
  EXPECT_EQ(files.DosOpen("A.DAT", 3, 0), -1);
  EXPECT_EQ(files.DosErrorNumber(), 82);
  EXPECT_EQ(files.DosOpen("A.DAT", 0, 5), -1);
  EXPECT_EQ(files.DosErrorNumber(), 82);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(files.DosOpen("A.DAT", 0, 0), -1);
  EXPECT_EQ(files.DosErrorNumber(), 53);
  // The next operation clears the state.
  EXPECT_FALSE(files.DosExists("A.DAT"));
  EXPECT_FALSE(files.DosFailed());
}

TEST(DosFiles, SharingModesBecomeLocks) {
  FakeHost host;
  host.AddFile("H.DAT", "");
  DosFiles files(host);
  int16_t writer = files.DosOpen("H.DAT", Access::Write, Sharing::Compatibility);
  ASSERT_GE(writer, 5);
  EXPECT_EQ(files.DosOpen("H.DAT", Access::Read, Sharing::Compatibility), -1);
  EXPECT_EQ(files.DosErrorNumber(), 86);
  EXPECT_GE(files.DosOpen("H.DAT", Access::Write, Sharing::DenyNone), 5);
  files.DosClose(writer);
  int16_t r1 = files.DosOpen("H.DAT", Access::Read, Sharing::Compatibility);
  int16_t r2 = files.DosOpen("H.DAT", Access::Read, Sharing::DenyWrite);
  EXPECT_GE(r1, 5);
  EXPECT_GE(r2, 5);
  EXPECT_NE(r1, r2);
  host.files["H.DAT"].locked_elsewhere = HostLock::kShared;
  EXPECT_EQ(files.DosOpen("H.DAT", Access::Write, Sharing::Compatibility), -1);
  EXPECT_EQ(files.DosErrorNumber(), 86);
}

TEST(DosFiles, CloseRefusesStandardHandles) {
  FakeHost host;
  DosFiles files(host);
  files.DosClose(2);
  EXPECT_EQ(files.DosErrorNumber(), 52);
  EXPECT_TRUE(host.log.empty());
}

TEST(DosFiles, AtEndAndRecords) {
  FakeHost host;
  host.AddFile("E.DAT", "");
  host.AddFile("S.DAT", std::string(77, 'r'));
  host.AddFile("H.DAT", std::string(30, 'h'));
  DosFiles files(host);
  int16_t e = files.DosOpen("E.DAT", Access::Read, Sharing::Compatibility);
  EXPECT_TRUE(files.DosAtEnd(e));
  EXPECT_FALSE(files.DosFailed());
  int16_t s = files.DosOpen("S.DAT", Access::Read, Sharing::Compatibility);
  EXPECT_FALSE(files.DosAtEnd(s));
  char record[77];
  files.DosGetRecord(s, record, 1, 77);
  EXPECT_FALSE(files.DosFailed());
  EXPECT_TRUE(files.DosAtEnd(s));
  // A short read brings what there is and keeps the rest of the buffer.
  int16_t h = files.DosOpen("H.DAT", Access::Read, Sharing::Compatibility);
  char buffer[20];
  std::fill(buffer, buffer + 20, 'o');
  files.DosGetRecord(h, buffer, 2, 20);
  EXPECT_EQ(files.DosErrorNumber(), 62);
  EXPECT_EQ(std::string(buffer, 20), std::string(10, 'h') + std::string(10, 'o'));
  files.DosGetRecord(h, buffer, 1, 0);
  EXPECT_EQ(files.DosErrorNumber(), 83);
  host.FailOn(Op::kRead, "E.DAT", HostError::kIo);
  EXPECT_TRUE(files.DosAtEnd(e));
  EXPECT_EQ(files.DosErrorNumber(), 57);
}

TEST(DosFiles, PutRecordGrowsTheFileAndReachesTheDiskOnClose) {
  FakeHost host;
  host.AddFile("H.DAT", std::string(60, 'a'));
  DosFiles files(host);
  int16_t h = files.DosOpen("H.DAT", Access::Write, Sharing::Compatibility);
  files.DosPutRecord(h, std::string(20, 'b').data(), 4, 20);
  EXPECT_FALSE(files.DosFailed());
  EXPECT_EQ(files.DosFileSize(h), 80);
  files.DosClose(h);
  EXPECT_FALSE(files.DosFailed());
  EXPECT_EQ(host.Bytes("H.DAT"), std::string(60, 'a') + std::string(20, 'b'));
  EXPECT_EQ(host.log.back(), "close H.DAT");
  EXPECT_EQ(host.log[host.log.size() - 2], "sync H.DAT");
}

TEST(DosFiles, WriteFailuresSurfaceAsDiskFull) {
  FakeHost host;
  host.AddFile("W.TMP", "");
  DosFiles files(host);
  int16_t w = files.DosOpen("W.TMP", Access::Write, Sharing::DenyNone);
  files.DosWriteText(w, "");
  EXPECT_EQ(files.DosErrorNumber(), 83);
  files.DosWriteText(w, "hello");
  EXPECT_FALSE(files.DosFailed());
  host.write_limit = 0;
  files.DosClose(w);
  EXPECT_EQ(files.DosErrorNumber(), 61);
  EXPECT_EQ(host.Bytes("W.TMP"), "");

  int16_t again = files.DosOpen("W.TMP", Access::Write, Sharing::DenyNone);
  host.write_limit = SIZE_MAX;
  host.FailOn(Op::kWrite, "W.TMP", HostError::kNoSpace);
  files.DosWriteText(again, std::string(DosFiles::kBlockSize, 'x'));
  EXPECT_EQ(files.DosErrorNumber(), 61);
}

TEST(DosFiles, AShortWriteLeavesNoPartialRecord) {
  FakeHost host;
  host.AddFile("H.DAT", std::string(40, 'o'));
  DosFiles files(host);
  int16_t h = files.DosOpen("H.DAT", Access::Write, Sharing::Compatibility);
  std::string record(20, 'n');
  files.DosPutRecord(h, record.data(), 3, 20);
  files.DosPutRecord(h, record.data(), 4, 20);
  host.write_limit = 30;  // room for a record and a half
  host.FailOn(Op::kWrite, "H.DAT", HostError::kNoSpace, 2);
  files.DosClose(h);
  EXPECT_EQ(files.DosErrorNumber(), 61);
  EXPECT_EQ(host.Bytes("H.DAT"), std::string(40, 'o'));
}

TEST(DosFiles, ReadLineByteSequences) {
  struct Case {
    std::string bytes;
    std::vector<std::pair<std::string, int16_t>> lines;  // line and error number
  } cases[] = {
      {"AB\r\nCD", {{"AB", 0}, {"CD", 0}, {"", 62}}},
      {"AB\rCD\r\n", {{"AB", 0}, {"D", 0}}},
      {"AB\x1a\r\n", {{"AB", 0}}},
      {std::string(81, 'x') + "\r\nY", {{std::string(81, 'x'), 0}, {"Y", 0}}},
      {std::string(82, 'x') + "\r\nY", {{std::string(82, 'x'), 83}, {"", 0}, {"Y", 0}}},
      // A bare LF ends a line too, beside CR LF.
      {"A\nB\n" + std::string(90, 'c'), {{"A", 0}, {"B", 0}, {std::string(82, 'c'), 83}}},
      {"A\n\r\nB\x1a\n", {{"A", 0}, {"", 0}, {"B", 0}}},
      {"A\r\n\nB", {{"A", 0}, {"", 0}, {"B", 0}}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("C.CFG", c.bytes);
    DosFiles files(host);
    int16_t h = files.DosOpen("C.CFG", Access::Read, Sharing::Compatibility);
    std::string buffer(82, ' ');
    for (const auto& [line, number] : c.lines) {
      EXPECT_EQ(files.DosReadLine(h, buffer), line) << c.bytes;
      EXPECT_EQ(files.DosErrorNumber(), number) << c.bytes;
    }
  }
  FakeHost host;
  host.AddFile("C.CFG", "AB\r\nCD");
  DosFiles files(host);
  int16_t h = files.DosOpen("C.CFG", Access::Read, Sharing::Compatibility);
  std::string buffer(82, ' ');
  files.DosReadLine(h, buffer);
  files.DosReadLine(h, buffer);
  EXPECT_TRUE(files.DosAtEnd(h));
  std::string none;
  files.DosReadLine(h, none);
  EXPECT_EQ(files.DosErrorNumber(), 83);
}

TEST(DosFiles, ExistsCreateAndErase) {
  FakeHost host;
  host.AddDirectory("DIR");
  host.AddFile("RO.DAT", "keep", /*read_only=*/true);
  DosFiles files(host);
  EXPECT_FALSE(files.DosExists("DIR"));
  EXPECT_TRUE(files.DosExists("RO.DAT"));
  EXPECT_FALSE(files.DosExists("NONE/X.DAT"));
  EXPECT_EQ(files.DosErrorNumber(), 76);
  files.DosCreateEmpty("RO.DAT");
  EXPECT_EQ(files.DosErrorNumber(), 87);
  EXPECT_EQ(host.Bytes("RO.DAT"), "keep");
  files.DosCreateEmpty("DIR");
  EXPECT_EQ(files.DosErrorNumber(), 75);
  // A refused create says the host's reason; "Directory is full" only
  // when it gives none.
  const std::pair<HostError, int16_t> refusals[] = {{HostError::kAccessDenied, 75},
                                                    {HostError::kNoSpace, 61},
                                                    {HostError::kReadOnlyFs, 70},
                                                    {HostError::kOther, 67}};
  for (const auto& [error, number] : refusals) {
    host.FailOn(Op::kCreate, "NEW.DAT", error);
    files.DosCreateEmpty("NEW.DAT");
    EXPECT_EQ(files.DosErrorNumber(), number);
    EXPECT_FALSE(host.Has("NEW.DAT"));
  }
  files.DosCreateEmpty("NEW.DAT");
  EXPECT_FALSE(files.DosFailed());
  EXPECT_TRUE(host.Has("NEW.DAT"));
  EXPECT_EQ(host.OpenCount(), 0);
  files.DosErase("NEW.DAT");
  EXPECT_FALSE(host.Has("NEW.DAT"));
  files.DosErase("NEW.DAT");
  EXPECT_EQ(files.DosErrorNumber(), 53);
}

TEST(DosFiles, CopyReplacesTheDestinationOrLeavesItAlone) {
  struct Case {
    const char* name;
    void (*arrange)(FakeHost&);
    const char* destination;
    int16_t number;
    int16_t stage;
  } cases[] = {
      {"success", [](FakeHost&) {}, "BLT", 0, 2},
      {"missing source", [](FakeHost& h) { h.files.erase("SRC"); }, "BLT", 53, 1},
      {"missing directory", [](FakeHost&) {}, "NODIR/BLT", 76, 2},
      {"read-only destination", [](FakeHost& h) { h.files["BLT"].read_only = true; }, "BLT", 87, 2},
      {"disk full", [](FakeHost& h) { h.write_limit = 3; }, "BLT", 61, 2},
      {"rename fails", [](FakeHost& h) { h.FailOn(Op::kCommit, "BLT", HostError::kIo); }, "BLT", 57,
       2},
      {"empty destination name", [](FakeHost&) {}, "", 64, 2},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("SRC", "new bulletin");
    host.AddFile("BLT", "old bulletin");
    c.arrange(host);
    DosFiles files(host);
    EXPECT_EQ(files.DosCopy("SRC", c.destination, std::string(4096, ' ')),
              static_cast<CopyStage>(c.stage))
        << c.name;
    EXPECT_EQ(files.DosErrorNumber(), c.number) << c.name;
    EXPECT_EQ(host.Bytes("BLT"), c.number == 0 ? "new bulletin" : "old bulletin") << c.name;
    EXPECT_FALSE(host.Has("BLT.tmp~")) << c.name;
    EXPECT_EQ(host.OpenCount(), 0) << c.name;
  }
  FakeHost host;
  host.AddFile("SRC", "x");
  DosFiles files(host);
  EXPECT_EQ(files.DosCopy("SRC", "BLT", std::string(64, ' ')), CopyStage::kNothingOpened);
  EXPECT_EQ(files.DosErrorNumber(), 83);
  EXPECT_TRUE(host.log.empty());
}

TEST(DosFiles, ShortWritesResumeWhereTheyStopped) {
  FakeHost host;
  host.AddFile("W.TMP", "");
  host.write_limit = 7;  // every write call takes at most 7 bytes
  DosFiles files(host);
  int16_t h = files.DosOpen("W.TMP", Access::Write, Sharing::DenyNone);
  std::string text;
  for (int i = 0; i < 50; ++i) text += static_cast<char>('a' + i % 26);
  files.DosWriteText(h, text);
  files.DosWriteText(h, "END");
  files.DosClose(h);
  EXPECT_FALSE(files.DosFailed());
  EXPECT_EQ(host.Bytes("W.TMP"), text + "END");
}

TEST(DosFiles, AReadAfterAWriteSeesTheNewBytes) {
  FakeHost host;
  host.AddFile("H.DAT", std::string(40, 'o'));
  DosFiles files(host);
  int16_t h = files.DosOpen("H.DAT", Access::ReadWrite, Sharing::Compatibility);
  char record[20];
  files.DosGetRecord(h, record, 1, 20);  // fills the block cache
  files.DosPutRecord(h, std::string(20, 'n').data(), 1, 20);
  files.DosPutRecord(h, std::string(20, 'm').data(), 3, 20);
  files.DosGetRecord(h, record, 1, 20);
  EXPECT_EQ(std::string(record, 20), std::string(20, 'n'));
  files.DosGetRecord(h, record, 3, 20);
  EXPECT_EQ(std::string(record, 20), std::string(20, 'm'));
  EXPECT_EQ(files.DosFileSize(h), 60);
  files.DosClose(h);
}

}  // namespace
}  // namespace quorvelt
