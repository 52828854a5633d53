#include "bulletin/publish.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/testing/fake_clock.h"
#include "dos/error_table.h"
#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

using Op = FakeHost::Op;

// The wait as told: "F" for each failed copy, then each second with the
// ticks paused by the time it was told.
struct WaitsTold final : WaitDisplay {
  FakeClock* clock = nullptr;
  std::vector<std::string> told;
  void CopyFailed() override { told.push_back("F"); }
  void SecondWaited(int second) override {
    told.push_back(std::to_string(second) + "@" + std::to_string(clock->paused_ticks));
  }
};

struct Published {
  Publication publication;
  FakeHost host;
  FakeClock clock;
  WaitsTold waits;
};

void Publish(Published& p, bool written, int16_t write_error = 0,
             const std::string& bulletin = "BLT\\STATS.BLT",
             const std::vector<std::string>& own = {}) {
  if (!p.host.Has("Quorvelt.Tmp")) p.host.AddFile("Quorvelt.Tmp", "new bulletin");
  if (bulletin == "BLT\\STATS.BLT" && !p.host.Has("BLT")) p.host.AddDirectory("BLT");
  DosFiles files(p.host);
  p.waits.clock = &p.clock;
  BulletinOutcome outcome;
  outcome.written = written;
  if (write_error != 0) {
    outcome.status = Status::Failure(write_error);
    outcome.failed = BulletinOutcome::Failed::kWrite;
  }
  p.publication = PublishBulletin(files, p.waits, p.clock, outcome, bulletin, own);
}

TEST(Publish, FirstAttemptSucceeds) {
  Published p;
  p.host.AddDirectory("BLT");
  p.host.AddFile("BLT/STATS.BLT", "old");
  Publish(p, true);
  EXPECT_TRUE(p.publication.status.ok());
  EXPECT_TRUE(p.publication.erased.ok());
  EXPECT_EQ(p.host.Bytes("BLT/STATS.BLT"), "new bulletin");
  EXPECT_FALSE(p.host.Has("Quorvelt.Tmp"));
  EXPECT_TRUE(p.waits.told.empty());
  EXPECT_EQ(p.clock.paused_ticks, 0);
}

TEST(Publish, EachFailedCopyWaitsFifteenSecondsToldAsTheyPass) {
  Published p;
  p.host.FailOn(Op::kReplace, "BLT/STATS.BLT", HostError::kSharing, 1, 2);
  Publish(p, true);
  EXPECT_TRUE(p.publication.status.ok());
  EXPECT_EQ(p.host.Bytes("BLT/STATS.BLT"), "new bulletin");
  EXPECT_FALSE(p.host.Has("Quorvelt.Tmp"));
  // Each second is told once it has been waited.
  std::vector<std::string> expected;
  for (int wait = 0; wait < 2; ++wait) {
    expected.push_back("F");
    for (int second = 1; second <= 15; ++second) {
      expected.push_back(std::to_string(second) + "@" + std::to_string((wait * 15 + second) * 18));
    }
  }
  EXPECT_EQ(p.waits.told, expected);
}

TEST(Publish, EightFailuresAndTheWorkFileStays) {
  Published p;  // every copy meets a missing directory
  Publish(p, true, 0, "NODIR\\STATS.BLT");
  EXPECT_FALSE(p.publication.status.ok());
  EXPECT_EQ(DosErrorText(p.publication.status.number()), "Path not found");
  EXPECT_EQ(p.clock.paused_ticks, 8 * 15 * 18);
  EXPECT_EQ(std::count(p.waits.told.begin(), p.waits.told.end(), "F"), 8);
  EXPECT_TRUE(p.host.Has("Quorvelt.Tmp"));
  EXPECT_EQ(std::count(p.host.log.begin(), p.host.log.end(), "replace NODIR/STATS.BLT"), 8);
}

// The run's own files, which the bulletin was checked against at the run's
// start, are handed to its replacement to ask again: a bulletin that has
// become one of them since (a link planted meanwhile) is not replaced.
TEST(Publish, ABulletinThatHasBecomeAnOwnFileIsNotReplaced) {
  Published p;
  p.host.AddDirectory("BLT");
  p.host.AddFile("BLT/STATS.BLT", "old");
  p.host.AddFile("Quorvelt.Dat", "history");
  p.host.aliases.emplace_back("BLT/STATS.BLT", "Quorvelt.Dat");
  Publish(p, true, 0, "BLT\\STATS.BLT", {"PCBSTATS.DAT", "quorvelt.dat"});
  EXPECT_EQ(DosErrorText(p.publication.status.number()), "Access denied");
  EXPECT_EQ(p.host.Bytes("BLT/STATS.BLT"), "old");
  EXPECT_TRUE(p.host.Has("Quorvelt.Tmp"));
}

TEST(Publish, OtherOutcomes) {
  // A failed write of the work file names its own error. Only a full disk
  // removes the work file; a removal that fails gives its reason.
  struct Case {
    const char* name;
    bool written;
    int16_t write_error;
    HostError removal;
    bool read_only_bulletin;
    bool published;
    const char* error;  // not published: why
    const char* erase;  // the removal's failure, "" when none
    bool removed, kept;
  } cases[] = {
      {"nothing written: no copy", false, 0, HostError::kNone, false, false, "Undefined error", "",
       false, true},
      {"a full disk", false, 61, HostError::kNone, false, false, "Disk is full", "", true, false},
      {"a full disk, not removed", false, 61, HostError::kAccessDenied, false, false,
       "Disk is full", "Access denied", false, true},
      {"another write error", false, 57, HostError::kNone, false, false, "Device I/O error", "",
       false, true},
      {"a read-only bulletin", true, 0, HostError::kNone, true, false, "Read-only conflict", "",
       false, true},
      {"published, the work file not removed", true, 0, HostError::kAccessDenied, false, true, "",
       "Access denied", false, true},
  };
  for (const Case& c : cases) {
    Published p;
    p.host.AddDirectory("BLT");
    p.host.AddFile("BLT/STATS.BLT", "old", c.read_only_bulletin);
    if (c.removal != HostError::kNone) p.host.FailOn(Op::kRemove, "Quorvelt.Tmp", c.removal);
    Publish(p, c.written, c.write_error);
    const Publication& got = p.publication;
    EXPECT_EQ(got.status.ok(), c.published) << c.name;
    if (!c.published) {
      EXPECT_EQ(DosErrorText(got.status.number()), c.error) << c.name;
    }
    EXPECT_EQ(got.erased.ok() ? "" : DosErrorText(got.erased.number()), c.erase) << c.name;
    EXPECT_EQ(got.work_file_removed, c.removed) << c.name;
    EXPECT_EQ(p.host.Has("Quorvelt.Tmp"), c.kept) << c.name;
    EXPECT_EQ(p.host.Bytes("BLT/STATS.BLT"), c.published ? "new bulletin" : "old") << c.name;
    EXPECT_EQ(std::count(p.host.log.begin(), p.host.log.end(), "committed BLT/STATS.BLT"),
              c.published ? 1 : 0)
        << c.name;
  }
}

}  // namespace
}  // namespace quorvelt
