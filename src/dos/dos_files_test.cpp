#include "dos/dos_files.h"

#include <gtest/gtest.h>

#include <thread>

#include "dos/error_table.h"
#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

// Opens a file the test expects to open.
DosHandle Opened(DosFiles& files, std::string_view name, Access access, Sharing sharing) {
  Result<DosHandle> opened = files.DosOpen(name, access, sharing);
  EXPECT_TRUE(opened.ok()) << name << " " << opened.status().number();
  return std::move(opened).value();
}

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
  // Every code in its place, and the codes past each table's end.
  const int16_t numbers[] = {0,   127, 53,  76, 78, 75, 52, 127, 127, 127, 127, 127,
                             127, 127, 127, 77, 75, 74, 53, 64,  58,  61,  67,  62,
                             80,  81,  82,  83, 84, 73, 85, 86,  87,  127};
  for (int code = 0; code < 34; ++code) EXPECT_EQ(CodeToNumber(code), numbers[code]) << code;
  EXPECT_EQ(CodeToNumber(-1), 127);
  const int16_t criticals[] = {70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57, 127};
  for (int code = 0; code < 14; ++code) {
    EXPECT_EQ(CriticalToNumber(code), criticals[code]) << code;
  }
  EXPECT_EQ(CriticalToNumber(14), 127);
  EXPECT_EQ(CriticalToNumber(-1), 127);
  const std::pair<int16_t, const char*> texts[] = {
      {7, "Out of memory"},          {14, "Out of string space"},
      {25, "Device fault"},          {27, "Out of paper"},
      {52, "Bad file number"},       {53, "File not found"},
      {57, "Device I/O error"},      {58, "File already exists"},
      {61, "Disk is full"},          {62, "Input past end"},
      {64, "Bad filename"},          {67, "Directory is full"},
      {68, "Device unavailable"},    {70, "Write protect violation"},
      {71, "Drive not ready"},       {72, "Disk media error"},
      {73, "Network not installed"}, {74, "Rename across disks"},
      {75, "Access denied"},         {76, "Path not found"},
      {77, "Invalid drive spec"},    {78, "Too many handles"},
      {79, "Bad FAT image"},         {80, "Invalid time data"},
      {81, "Invalid date data"},     {82, "Invalid parameter"},
      {83, "Buffer too small"},      {84, "Current directory renamed"},
      {85, "Locking conflict"},      {86, "Sharing conflict"},
      {87, "Read-only conflict"},    {100, "Insufficient number of elements"},
      {1, "Undefined error"},        {99, "Undefined error"},
      {128, "Undefined error"},      {-32768, "Undefined error"},
  };
  for (const auto& [number, text] : texts) EXPECT_EQ(DosErrorText(number), text) << number;
}

// Every host failure the layer can meet, and the number and text it gives;
// the host's own cause goes with it.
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
    Result<DosHandle> opened = files.DosOpen("A.DAT", Access::Read, Sharing::Compatibility);
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(opened->is_open());
    EXPECT_EQ(opened.status().number(), c.number);
    EXPECT_EQ(opened.status().cause(), c.error);
    EXPECT_EQ(DosErrorText(opened.status().number()), c.text);
  }
}

TEST(DosFiles, OpenChecksNameAndModesBeforeTheHost) {
  FakeHost host;
  DosFiles files(host);
  auto number = [&](std::string_view name, int16_t access, int16_t sharing) {
    Result<DosHandle> opened = files.DosOpen(name, access, sharing);
    EXPECT_FALSE(opened->is_open());
    return opened.status().number();
  };
  EXPECT_EQ(number(std::string(65, 'A'), 0, 0), 64);
  EXPECT_EQ(number("", 0, 0), 64);
  EXPECT_EQ(number("A.DAT", 3, 0), 82);
  EXPECT_EQ(number("A.DAT", 0, 5), 82);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(number("A.DAT", 0, 0), 53);
  Result<bool> exists = files.DosExists("A.DAT");
  EXPECT_TRUE(exists.ok());
  EXPECT_FALSE(*exists);
}

TEST(DosFiles, SharingModesBecomeLocks) {
  FakeHost host;
  host.AddFile("H.DAT", "");
  DosFiles files(host);
  auto number = [&](Access access, Sharing sharing) {
    return files.DosOpen("H.DAT", access, sharing).status().number();
  };
  {
    DosHandle writer = Opened(files, "H.DAT", Access::Write, Sharing::Compatibility);
    EXPECT_GE(writer.number(), 5);
    EXPECT_EQ(number(Access::Read, Sharing::Compatibility), 86);
    EXPECT_EQ(number(Access::Write, Sharing::DenyNone), 0);
  }
  DosHandle r1 = Opened(files, "H.DAT", Access::Read, Sharing::Compatibility);
  DosHandle r2 = Opened(files, "H.DAT", Access::Read, Sharing::DenyWrite);
  EXPECT_GE(r1.number(), 5);
  EXPECT_GE(r2.number(), 5);
  EXPECT_NE(r1.number(), r2.number());
  host.files["H.DAT"].locked_elsewhere = HostLock::kShared;
  EXPECT_EQ(number(Access::Write, Sharing::Compatibility), 86);
}

// A handle closes itself; one that is closed, moved from or never opened
// is no file, and a handle of other files is none of these files'.
TEST(DosFiles, HandlesCloseThemselvesOnce) {
  FakeHost host;
  host.AddFile("A.DAT", "abc");
  DosFiles files(host);
  DosFiles others(host);
  {
    DosHandle h = Opened(files, "A.DAT", Access::Read, Sharing::DenyNone);
    EXPECT_EQ(host.OpenCount(), 1);
    DosHandle moved = std::move(h);
    EXPECT_FALSE(h.is_open());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(h.Close().number(), 52);
    EXPECT_EQ(files.DosAtEnd(h).status().number(), 52);
    Result<bool> at_end = others.DosAtEnd(moved);
    EXPECT_EQ(at_end.status().number(), 52);
    EXPECT_EQ(host.OpenCount(), 1);
  }
  EXPECT_EQ(host.OpenCount(), 0);
  DosHandle h = Opened(files, "A.DAT", Access::Read, Sharing::DenyNone);
  DosHandle other = Opened(files, "A.DAT", Access::Read, Sharing::DenyNone);
  h = std::move(other);  // the one h held is closed
  EXPECT_EQ(host.OpenCount(), 1);
  EXPECT_TRUE(h.Close().ok());
  EXPECT_EQ(h.Close().number(), 52);
  EXPECT_EQ(host.OpenCount(), 0);
  DosHandle none;
  std::string buffer(10, ' ');
  EXPECT_EQ(files.DosReadLine(none, buffer).status().number(), 52);
  EXPECT_EQ(files.DosWriteText(none, "x").number(), 52);
  EXPECT_EQ(files.DosFileSize(none).status().number(), 52);
}

TEST(DosFiles, AtEndAndRecords) {
  FakeHost host;
  host.AddFile("E.DAT", "");
  host.AddFile("S.DAT", std::string(77, 'r'));
  host.AddFile("H.DAT", std::string(30, 'h'));
  DosFiles files(host);
  DosHandle e = Opened(files, "E.DAT", Access::Read, Sharing::Compatibility);
  Result<bool> at_end = files.DosAtEnd(e);
  EXPECT_TRUE(at_end.ok());
  EXPECT_TRUE(*at_end);
  DosHandle s = Opened(files, "S.DAT", Access::Read, Sharing::Compatibility);
  EXPECT_FALSE(files.DosAtEnd(s).value());
  char record[77];
  EXPECT_TRUE(files.DosGetRecord(s, record, 1, 77).ok());
  EXPECT_TRUE(files.DosAtEnd(s).value());
  // A short read brings what there is and keeps the rest of the buffer.
  DosHandle h = Opened(files, "H.DAT", Access::Read, Sharing::Compatibility);
  char buffer[20];
  std::fill(buffer, buffer + 20, 'o');
  EXPECT_EQ(files.DosGetRecord(h, buffer, 2, 20).number(), 62);
  EXPECT_EQ(std::string(buffer, 20), std::string(10, 'h') + std::string(10, 'o'));
  EXPECT_EQ(files.DosGetRecord(h, buffer, 1, 0).number(), 83);
  // Many at once: the whole ones up to the end, which is no failure.
  char both[40];
  Result<int32_t> whole = files.DosGetRecords(h, both, 1, 2, 20);
  EXPECT_TRUE(whole.ok());
  EXPECT_EQ(*whole, 1);
  EXPECT_EQ(files.DosGetRecords(h, both, 1, 2, 0).status().number(), 83);
  host.FailOn(Op::kRead, "E.DAT", HostError::kIo);
  at_end = files.DosAtEnd(e);
  EXPECT_EQ(at_end.status().number(), 57);
  EXPECT_EQ(at_end.status().cause(), HostError::kIo);
  host.FailOn(Op::kRead, "H.DAT", HostError::kIo);
  EXPECT_EQ(files.DosGetRecords(h, both, 1, 2, 20).status().number(), 57);
}

// Read at a record, the handle's position stays: several threads read one
// handle at once (each its own records) while this one writes another file.
TEST(DosFiles, RecordsReadAtLeaveThePositionForReadersOnManyThreads) {
  FakeHost host;
  std::string records;
  for (int i = 0; i < 400; ++i) records += std::string(20, static_cast<char>('a' + i % 26));
  host.AddFile("H.DAT", records + "torn");
  DosFiles files(host);
  DosHandle h = Opened(files, "H.DAT", Access::Read, Sharing::Compatibility);
  ASSERT_TRUE(files.DosCreateEmpty("W.TMP").ok());
  DosHandle w = Opened(files, "W.TMP", Access::Write, Sharing::DenyNone);
  char first[20];
  ASSERT_TRUE(files.DosGetRecord(h, first, 1, 20).ok());
  std::vector<std::string> got(4);
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      char block[100 * 20];
      Result<int32_t> whole = files.DosReadRecordsAt(h, block, 1 + 100 * t, 100, 20);
      if (whole.ok() && *whole == 100) got[static_cast<size_t>(t)].assign(block, sizeof block);
    });
  }
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(files.DosWriteText(w, "row\r\n").ok());
  for (std::thread& r : readers) r.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(got[static_cast<size_t>(t)], records.substr(2000u * t, 2000));
  // The position is where the record read by number left it.
  EXPECT_TRUE(files.DosGetRecord(h, first, 2, 20).ok());
  EXPECT_FALSE(files.DosAtEnd(h).value());
  // At the end: the whole records only, none past it, a bad length or
  // handle refused, the host's failure its own.
  char block[60];
  const struct {
    int32_t first, count;
    int16_t length;
    int whole, failure;  // the failure's DOS number, 0 for none
  } cases[] = {{399, 3, 20, 2, 0},
               {401, 1, 20, 0, 0},
               {1, 0, 20, 0, 0},
               {1, 2, 0, 0, 83},
               // Record 0, and one whose offset passes 2 GiB in 32 bits: "Input past end".
               {0, 1, 20, 0, 62},
               {107374184, 1, 20, 0, 62}};
  for (const auto& c : cases) {
    Result<int32_t> r = files.DosReadRecordsAt(h, block, c.first, c.count, c.length);
    EXPECT_EQ(r.ok() ? 0 : r.status().number(), c.failure) << c.first;
    if (r.ok()) {
      EXPECT_EQ(*r, c.whole) << c.first;
    }
  }
  DosHandle closed = Opened(files, "W.TMP", Access::Read, Sharing::DenyNone);
  ASSERT_TRUE(closed.Close().ok());
  EXPECT_EQ(files.DosReadRecordsAt(closed, block, 1, 1, 20).status().number(),
            files.DosGetRecords(closed, block, 1, 1, 20).status().number());
  host.FailOn(Op::kRead, "H.DAT", HostError::kIo);
  EXPECT_EQ(files.DosReadRecordsAt(h, block, 1, 1, 20).status().cause(), HostError::kIo);
}

TEST(DosFiles, PutRecordGrowsTheFileAndReachesTheDiskOnClose) {
  FakeHost host;
  host.AddFile("H.DAT", std::string(60, 'a'));
  DosFiles files(host);
  DosHandle h = Opened(files, "H.DAT", Access::Write, Sharing::Compatibility);
  EXPECT_TRUE(files.DosPutRecord(h, std::string(20, 'b').data(), 4, 20).ok());
  Result<int64_t> size = files.DosFileSize(h);
  EXPECT_TRUE(size.ok());
  EXPECT_EQ(*size, 80);
  EXPECT_TRUE(h.Close().ok());
  EXPECT_EQ(host.Bytes("H.DAT"), std::string(60, 'a') + std::string(20, 'b'));
  EXPECT_EQ(host.log.back(), "close H.DAT");
  EXPECT_EQ(host.log[host.log.size() - 2], "sync H.DAT");
}

// The size the host cannot give is its failure, never a size.
TEST(DosFiles, SizeFailureIsTheHostsReason) {
  FakeHost host;
  host.AddFile("H.DAT", std::string(40, 'a'));
  host.FailOn(Op::kSize, "H.DAT", HostError::kIo);
  DosFiles files(host);
  DosHandle h = Opened(files, "H.DAT", Access::Read, Sharing::Compatibility);
  Result<int64_t> size = files.DosFileSize(h);
  EXPECT_FALSE(size.ok());
  EXPECT_EQ(size.status().number(), 57);
  EXPECT_EQ(size.status().cause(), HostError::kIo);
}

TEST(DosFiles, WriteFailuresSurfaceAsDiskFull) {
  FakeHost host;
  host.AddFile("W.TMP", "");
  DosFiles files(host);
  DosHandle w = Opened(files, "W.TMP", Access::Write, Sharing::DenyNone);
  EXPECT_EQ(files.DosWriteText(w, "").number(), 83);
  EXPECT_TRUE(files.DosWriteText(w, "hello").ok());
  host.write_limit = 0;
  EXPECT_EQ(w.Close().number(), 61);
  EXPECT_EQ(host.Bytes("W.TMP"), "");

  DosHandle again = Opened(files, "W.TMP", Access::Write, Sharing::DenyNone);
  host.write_limit = SIZE_MAX;
  host.FailOn(Op::kWrite, "W.TMP", HostError::kNoSpace);
  Status written = files.DosWriteText(again, std::string(DosFiles::kBlockSize, 'x'));
  EXPECT_EQ(written.number(), 61);
  EXPECT_EQ(written.cause(), HostError::kNoSpace);
}

TEST(DosFiles, AShortWriteLeavesNoPartialRecord) {
  FakeHost host;
  host.AddFile("H.DAT", std::string(40, 'o'));
  DosFiles files(host);
  DosHandle h = Opened(files, "H.DAT", Access::Write, Sharing::Compatibility);
  std::string record(20, 'n');
  EXPECT_TRUE(files.DosPutRecord(h, record.data(), 3, 20).ok());
  EXPECT_TRUE(files.DosPutRecord(h, record.data(), 4, 20).ok());
  host.write_limit = 30;  // room for a record and a half
  host.FailOn(Op::kWrite, "H.DAT", HostError::kNoSpace, 2);
  EXPECT_EQ(h.Close().number(), 61);
  EXPECT_EQ(host.Bytes("H.DAT"), std::string(40, 'o'));

  // A record across a block boundary of the file goes in one write, so
  // none of it stays when that write falls short.
  const std::string blocks(DosFiles::kBlockSize - 12, 'o');
  FakeHost across;
  across.AddFile("H.DAT", blocks);
  DosFiles more(across);
  DosHandle g = Opened(more, "H.DAT", Access::Write, Sharing::Compatibility);
  EXPECT_TRUE(
      more.DosPutRecord(g, record.data(), static_cast<int32_t>(blocks.size() / 20 + 1), 20).ok());
  across.write_limit = 15;
  across.FailOn(Op::kWrite, "H.DAT", HostError::kNoSpace, 2);
  EXPECT_EQ(g.Close().number(), 61);
  EXPECT_EQ(across.Bytes("H.DAT").size(), blocks.size());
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
    DosHandle h = Opened(files, "C.CFG", Access::Read, Sharing::Compatibility);
    std::string buffer(82, ' ');
    for (const auto& [line, number] : c.lines) {
      Result<std::string_view> read = files.DosReadLine(h, buffer);
      EXPECT_EQ(*read, line) << c.bytes;
      EXPECT_EQ(read.status().number(), number) << c.bytes;
    }
  }
  {
    // Lines across the end of the first block, one whose CR is its last
    // byte (the LF after it skipped unread), as read whole.
    std::string bytes = std::string(13, 'a') + "\r\n";
    std::vector<std::string> lines = {std::string(13, 'a')};
    while (bytes.size() < DosFiles::kBlockSize + 200) {
      lines.push_back(std::string(79, static_cast<char>('b' + lines.size() % 20)));
      bytes += lines.back() + "\r\n";
    }
    ASSERT_EQ(bytes[DosFiles::kBlockSize - 1], '\r');
    FakeHost host;
    host.AddFile("L.CFG", bytes);
    DosFiles files(host);
    DosHandle h = Opened(files, "L.CFG", Access::Read, Sharing::Compatibility);
    std::string buffer(82, ' ');
    for (const std::string& line : lines) ASSERT_EQ(files.DosReadLine(h, buffer).value(), line);
    EXPECT_EQ(files.DosReadLine(h, buffer).status().number(), 62);
  }
  {
    // A line read where the records read last left the position, before
    // the block they left held: from the host, not from before the block.
    std::string bytes;
    std::vector<std::string> lines;
    while (bytes.size() < 2 * DosFiles::kBlockSize) {
      lines.push_back(std::to_string(100000 + lines.size()));
      bytes += lines.back() + "\r\n";
    }
    FakeHost host;
    host.AddFile("S.CFG", bytes);
    DosFiles files(host);
    DosHandle h = Opened(files, "S.CFG", Access::Read, Sharing::Compatibility);
    // Each line is a record of 8 bytes; the block held starts at `later`'s.
    char records[16];
    const int32_t later = static_cast<int32_t>(DosFiles::kBlockSize / 8 + 10);
    ASSERT_TRUE(files.DosGetRecord(h, records, later, 8).ok());
    ASSERT_EQ(files.DosGetRecords(h, records, later - 3, 2, 8).value(), 2);
    std::string buffer(82, ' ');
    EXPECT_EQ(files.DosReadLine(h, buffer).value(), lines[later - 2]);
    EXPECT_EQ(files.DosReadLine(h, buffer).value(), lines[later - 1]);
  }
  FakeHost host;
  host.AddFile("C.CFG", "AB\r\nCD");
  DosFiles files(host);
  DosHandle h = Opened(files, "C.CFG", Access::Read, Sharing::Compatibility);
  std::string buffer(82, ' ');
  EXPECT_TRUE(files.DosReadLine(h, buffer).ok());
  EXPECT_TRUE(files.DosReadLine(h, buffer).ok());
  EXPECT_TRUE(files.DosAtEnd(h).value());
  std::string none;
  EXPECT_EQ(files.DosReadLine(h, none).status().number(), 83);
  // A read the host fails is its failure, not the end of the file.
  FakeHost failing;
  failing.AddFile("C.CFG", "AB\r\n");
  failing.FailOn(FakeHost::Op::kRead, "C.CFG", HostError::kIo);
  DosFiles on_failing(failing);
  DosHandle f = Opened(on_failing, "C.CFG", Access::Read, Sharing::Compatibility);
  EXPECT_EQ(on_failing.DosReadLine(f, buffer).status().number(), 57);
}

// What goes to the host in one call: a piece that would take the pending
// block past its size sends what is pending first (so the block never grows
// and a large piece is never copied into it), records read many at once come
// straight into the caller's buffer, and lines read up to the end of a file
// keep its block rather than read it again for every line.
TEST(DosFiles, EachBlockGoesToTheHostOnce) {
  constexpr size_t kB = DosFiles::kBlockSize;
  const auto n = [](size_t v) { return std::to_string(v); };
  // Every write but the last ends on a block boundary of the file, whatever
  // the pieces; 0 among the pieces is a read, which sends what is pending.
  struct Case {
    const char* what;
    std::vector<size_t> pieces;  // texts written, then the handle closed
    std::vector<std::string> transfers;
    size_t to_edge;     // DosBytesToEdge before the close
    bool last = false;  // the last piece through DosWriteLastText: all sent before the close
  } writes[] = {
      {"small pieces gather", {100, 200}, {"write W.TMP 0 300"}, kB - 300},
      {"a block and more after a little",
       {100, kB + 50},
       {"write W.TMP 0 " + n(kB), "write W.TMP " + n(kB) + " 150"},
       kB - 150},
      {"a piece that would not fit",
       {100, kB - 50},
       {"write W.TMP 0 " + n(kB), "write W.TMP " + n(kB) + " 50"},
       kB - 50},
      {"a piece that just fits", {100, kB - 100}, {"write W.TMP 0 " + n(kB)}, kB},
      {"a whole block alone",
       {kB, 10},
       {"write W.TMP 0 " + n(kB), "write W.TMP " + n(kB) + " 10"},
       kB - 10},
      {"whole blocks straight out after the edge",
       {100, kB - 100, 3 * kB + 5},
       {"write W.TMP 0 " + n(kB), "write W.TMP " + n(kB) + " " + n(3 * kB),
        "write W.TMP " + n(4 * kB) + " 5"},
       kB - 5},
      {"a piece filling the block and more",
       {kB - 1, 2 * kB + 2},
       {"write W.TMP 0 " + n(kB), "write W.TMP " + n(kB) + " " + n(2 * kB),
        "write W.TMP " + n(3 * kB) + " 1"},
       kB - 1},
      {"from off an edge with nothing pending: to the edge, then whole blocks",
       {100, 0, 2 * kB},
       {"write W.TMP 0 100", "read W.TMP 100 " + n(kB), "write W.TMP 100 " + n(kB - 100),
        "write W.TMP " + n(kB) + " " + n(kB), "write W.TMP " + n(2 * kB) + " 100"},
       kB - 100},
      {"a last text goes at once, with what is pending",
       {100, 50},
       {"write W.TMP 0 150"},
       kB - 150,
       true},
      {"a last text past an edge: to it with what is pending, the rest at once",
       {100, kB + 7},
       {"write W.TMP 0 " + n(kB), "write W.TMP " + n(kB) + " 107"},
       kB - 107,
       true},
      {"a last text from an edge, whole blocks and more, at once",
       {kB, 2 * kB + 3},
       {"write W.TMP 0 " + n(kB), "write W.TMP " + n(kB) + " " + n(2 * kB + 3)},
       kB - 3,
       true},
  };
  for (const Case& c : writes) {
    FakeHost host;
    host.AddFile("W.TMP", "");
    DosFiles files(host);
    DosHandle h = Opened(files, "W.TMP", Access::Write, Sharing::DenyNone);
    EXPECT_EQ(files.DosBytesToEdge(h), kB) << c.what;
    std::string all;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      if (c.pieces[i] == 0) {
        (void)files.DosAtEnd(h);
        continue;
      }
      const std::string piece(c.pieces[i], static_cast<char>('a' + i));
      const bool last = c.last && i + 1 == c.pieces.size();
      EXPECT_TRUE((last ? files.DosWriteLastText(h, piece) : files.DosWriteText(h, piece)).ok());
      all += piece;
    }
    EXPECT_EQ(files.DosBytesToEdge(h), c.to_edge) << c.what;
    if (c.last) {
      EXPECT_EQ(host.transfers, c.transfers) << c.what << ", before the close";
    }
    EXPECT_TRUE(h.Close().ok());
    EXPECT_EQ(host.transfers, c.transfers) << c.what;
    EXPECT_EQ(host.Bytes("W.TMP"), all) << c.what;
  }

  FakeHost host;
  std::string records;
  for (int i = 0; i < 5; ++i) records += std::string(20, static_cast<char>('1' + i));
  host.AddFile("H.DAT", records);
  host.AddFile("C.CFG", "ONE\r\nTWO\r\nTHREE\r\n");
  DosFiles files(host);
  DosHandle h = Opened(files, "H.DAT", Access::Read, Sharing::Compatibility);
  char many[60];
  EXPECT_EQ(files.DosGetRecords(h, many, 3, 3, 20).value(), 3);
  EXPECT_EQ(std::string(many, 60), records.substr(40));
  EXPECT_EQ(files.DosGetRecords(h, many, 1, 2, 20).value(), 2);
  EXPECT_EQ(std::string(many, 40), records.substr(0, 40));
  // One record at a time: through the block.
  EXPECT_TRUE(files.DosGetRecord(h, many, 1, 20).ok());
  EXPECT_TRUE(files.DosGetRecord(h, many, 2, 20).ok());
  EXPECT_EQ(std::string(many, 20), records.substr(20, 20));
  EXPECT_EQ(host.transfers, (std::vector<std::string>{"read H.DAT 40 60", "read H.DAT 0 40",
                                                      "read H.DAT 0 " + n(kB)}));
  host.transfers.clear();
  DosHandle c = Opened(files, "C.CFG", Access::Read, Sharing::Compatibility);
  std::string buffer(82, ' ');
  for (const char* line : {"ONE", "TWO", "THREE"})
    EXPECT_EQ(files.DosReadLine(c, buffer).value(), line);
  EXPECT_EQ(files.DosReadLine(c, buffer).status().number(), 62);
  // The block (the first line asks for a buffer's worth, the rest of which
  // is past the end); the lines whose ends it holds come from it, and the
  // end is asked for again only by the read past it.
  EXPECT_EQ(host.transfers,
            (std::vector<std::string>{"read C.CFG 0 " + n(kB), "read C.CFG 17 " + n(kB),
                                      "read C.CFG 17 " + n(kB)}));

  // A line whose end is not in the block is asked of the host, which may
  // have more of it by then (a file still being written, a FIFO); and so is
  // a line that would not fit the buffer, whatever the block holds.
  host.AddFile("G.CFG", "ONE\r\nTW");
  DosHandle g = Opened(files, "G.CFG", Access::Read, Sharing::Compatibility);
  EXPECT_EQ(files.DosReadLine(g, buffer).value(), "ONE");
  host.files["G.CFG"].bytes += "O\r\n" + std::string(100, 'L') + "\r\nEND\r\n";
  EXPECT_EQ(files.DosReadLine(g, buffer).value(), "TWO");
  Result<std::string_view> cut = files.DosReadLine(g, buffer);
  EXPECT_EQ(cut.status().number(), 83);
  EXPECT_EQ(*cut, std::string(82, 'L'));
  EXPECT_EQ(files.DosReadLine(g, buffer).value(), std::string(18, 'L'));
  EXPECT_EQ(files.DosReadLine(g, buffer).value(), "END");
}

TEST(DosFiles, ExistsCreateAndErase) {
  FakeHost host;
  host.AddDirectory("DIR");
  host.AddFile("RO.DAT", "keep", /*read_only=*/true);
  DosFiles files(host);
  EXPECT_FALSE(files.DosExists("DIR").value());
  EXPECT_TRUE(files.DosExists("RO.DAT").value());
  Result<bool> nowhere = files.DosExists("NONE/X.DAT");
  EXPECT_EQ(nowhere.status().number(), 76);
  EXPECT_FALSE(*nowhere);
  EXPECT_EQ(files.DosCreateEmpty("RO.DAT").number(), 87);
  EXPECT_EQ(host.Bytes("RO.DAT"), "keep");
  EXPECT_EQ(files.DosCreateEmpty("DIR").number(), 75);
  // A refused create says the host's reason; "Directory is full" only
  // when it gives none.
  const std::pair<HostError, int16_t> refusals[] = {{HostError::kAccessDenied, 75},
                                                    {HostError::kNoSpace, 61},
                                                    {HostError::kReadOnlyFs, 70},
                                                    {HostError::kOther, 67}};
  for (const auto& [error, number] : refusals) {
    host.FailOn(Op::kCreate, "NEW.DAT", error);
    Status created = files.DosCreateEmpty("NEW.DAT");
    EXPECT_EQ(created.number(), number);
    EXPECT_EQ(created.cause(), error);
    EXPECT_FALSE(host.Has("NEW.DAT"));
  }
  EXPECT_TRUE(files.DosCreateEmpty("NEW.DAT").ok());
  EXPECT_TRUE(host.Has("NEW.DAT"));
  EXPECT_EQ(host.OpenCount(), 0);
  // Made and kept open: the same refusals, and a handle to the file made,
  // written with no open of its name.
  EXPECT_EQ(files.DosCreate("RO.DAT").status().number(), 87);
  EXPECT_EQ(files.DosCreate("DIR").status().number(), 75);
  host.FailOn(Op::kCreate, "MADE.DAT", HostError::kNoSpace);
  EXPECT_EQ(files.DosCreate("MADE.DAT").status().number(), 61);
  EXPECT_EQ(host.OpenCount(), 0);
  host.AddFile("MADE.DAT", "old bytes");
  host.log.clear();
  {
    Result<DosHandle> made = files.DosCreate("MADE.DAT");
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(host.Bytes("MADE.DAT"), "");
    EXPECT_TRUE(files.DosWriteText(*made, "new").ok());
    EXPECT_TRUE(made->Close().ok());
  }
  EXPECT_EQ(host.Bytes("MADE.DAT"), "new");
  EXPECT_EQ(host.OpenCount(), 0);
  for (const std::string& entry : host.log)
    EXPECT_EQ(entry.rfind("open", 0), std::string::npos) << entry;
  EXPECT_TRUE(files.DosErase("NEW.DAT").ok());
  EXPECT_FALSE(host.Has("NEW.DAT"));
  EXPECT_EQ(files.DosErase("NEW.DAT").number(), 53);
}

TEST(DosFiles, CopyReplacesTheDestinationOrLeavesItAlone) {
  struct Case {
    const char* name;
    void (*arrange)(FakeHost&);
    const char* destination;
    int16_t number;
  } cases[] = {
      {"success", [](FakeHost&) {}, "BLT", 0},
      {"missing source", [](FakeHost& h) { h.files.erase("SRC"); }, "BLT", 53},
      {"missing directory", [](FakeHost&) {}, "NODIR/BLT", 76},
      {"read-only destination", [](FakeHost& h) { h.files["BLT"].read_only = true; }, "BLT", 87},
      {"disk full", [](FakeHost& h) { h.write_limit = 3; }, "BLT", 61},
      {"rename fails", [](FakeHost& h) { h.FailOn(Op::kCommit, "BLT", HostError::kIo); }, "BLT",
       57},
      {"empty destination name", [](FakeHost&) {}, "", 64},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("SRC", "new bulletin");
    host.AddFile("BLT", "old bulletin");
    c.arrange(host);
    DosFiles files(host);
    EXPECT_EQ(files.DosCopy("SRC", c.destination, std::string(4096, ' ')).number(), c.number)
        << c.name;
    EXPECT_EQ(host.Bytes("BLT"), c.number == 0 ? "new bulletin" : "old bulletin") << c.name;
    EXPECT_FALSE(host.Has("BLT.tmp~")) << c.name;
    EXPECT_EQ(host.OpenCount(), 0) << c.name;
  }
  FakeHost host;
  host.AddFile("SRC", "x");
  DosFiles files(host);
  EXPECT_EQ(files.DosCopy("SRC", "BLT", std::string(64, ' ')).number(), 83);
  EXPECT_TRUE(host.log.empty());
}

TEST(DosFiles, ShortWritesResumeWhereTheyStopped) {
  FakeHost host;
  host.AddFile("W.TMP", "");
  host.write_limit = 7;  // every write call takes at most 7 bytes
  DosFiles files(host);
  DosHandle h = Opened(files, "W.TMP", Access::Write, Sharing::DenyNone);
  std::string text;
  for (int i = 0; i < 50; ++i) text += static_cast<char>('a' + i % 26);
  EXPECT_TRUE(files.DosWriteText(h, text).ok());
  EXPECT_TRUE(files.DosWriteText(h, "END").ok());
  EXPECT_TRUE(h.Close().ok());
  EXPECT_EQ(host.Bytes("W.TMP"), text + "END");
}

TEST(DosFiles, AReadAfterAWriteSeesTheNewBytes) {
  FakeHost host;
  host.AddFile("H.DAT", std::string(40, 'o'));
  DosFiles files(host);
  DosHandle h = Opened(files, "H.DAT", Access::ReadWrite, Sharing::Compatibility);
  char record[20];
  EXPECT_TRUE(files.DosGetRecord(h, record, 1, 20).ok());  // fills the block cache
  EXPECT_TRUE(files.DosPutRecord(h, std::string(20, 'n').data(), 1, 20).ok());
  EXPECT_TRUE(files.DosPutRecord(h, std::string(20, 'm').data(), 3, 20).ok());
  EXPECT_TRUE(files.DosGetRecord(h, record, 1, 20).ok());
  EXPECT_EQ(std::string(record, 20), std::string(20, 'n'));
  EXPECT_TRUE(files.DosGetRecord(h, record, 3, 20).ok());
  EXPECT_EQ(std::string(record, 20), std::string(20, 'm'));
  EXPECT_EQ(files.DosFileSize(h).value(), 60);
  EXPECT_TRUE(h.Close().ok());
}

}  // namespace
}  // namespace quorvelt
