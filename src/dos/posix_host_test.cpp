// The file layer over real files in a scratch directory.
#include "dos/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "dos/dos_files.h"
#include "dos/error_table.h"
#include "dos/output_rules.h"

namespace quorvelt {
namespace {

// The DOS error number an open gives; 0 when the file opens (and is closed again).
int16_t OpenNumber(DosFiles& files, std::string_view name, Access access, Sharing sharing) {
  return files.DosOpen(name, access, sharing).status().number();
}

class PosixHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvelt-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool TempLeft() {
    DIR* d = opendir(".");
    bool found = false;
    while (dirent* e = readdir(d)) found |= std::string(e->d_name).rfind(".quorvelt-", 0) == 0;
    closedir(d);
    return found;
  }

  std::string dir_;
  char old_cwd_[4096];
  PosixHost host_;
};

// Another process holding a write lock on `path` (as another run, or a DOS
// emulator mapping a sharing mode, would) until this object is destroyed.
class LockedByChild {
 public:
  explicit LockedByChild(const std::string& path) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      int fd = open(path.c_str(), O_RDWR);
      struct flock fl = {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fcntl(fd, F_OFD_SETLK, &fl);
      char c = 1;
      if (write(ready_[1], &c, 1) != 1) _exit(1);
      if (read(release_[0], &c, 1) != 1) _exit(1);
      _exit(0);
    }
    char c;
    locked_ = read(ready_[0], &c, 1) == 1;
  }
  ~LockedByChild() {
    char c = 1;
    if (write(release_[1], &c, 1) == 1) {
      int status;
      waitpid(child_, &status, 0);
    }
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) close(fd);
  }
  LockedByChild(const LockedByChild&) = delete;
  LockedByChild& operator=(const LockedByChild&) = delete;
  bool locked() const { return locked_; }

 private:
  int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
  pid_t child_ = -1;
  bool locked_ = false;
};

TEST_F(PosixHostTest, DosNamesFindFilesWhateverTheirCase) {
  ASSERT_EQ(mkdir("BLT", 0777), 0);
  Write("BLT/STATS.BLT", "x");
  Write("QUORVELT.DAT", "upper");
  EXPECT_EQ(ResolveDosName("Quorvelt.Dat"), "QUORVELT.DAT");
  EXPECT_EQ(ResolveDosName("blt\\stats.blt"), "BLT/STATS.BLT");
  EXPECT_EQ(ResolveDosName("blt/New.Blt"), "BLT/New.Blt");
  EXPECT_EQ(ResolveDosName("none\\x"), "none/x");
  EXPECT_EQ(ResolveDosName(dir_ + "/quorvelt.dat"), dir_ + "/QUORVELT.DAT");
  Write("Quorvelt.Dat", "exact");
  EXPECT_EQ(ResolveDosName("Quorvelt.Dat"), "Quorvelt.Dat");

  // An existing upper-case history is found, never replaced by a new empty one.
  unlink("Quorvelt.Dat");
  DosFiles files(host_);
  EXPECT_TRUE(files.DosExists("Quorvelt.Dat").value());
  Result<DosHandle> h = files.DosOpen("Quorvelt.Dat", Access::Read, Sharing::Compatibility);
  char buffer[5];
  EXPECT_TRUE(files.DosGetRecord(*h, buffer, 1, 5).ok());
  EXPECT_EQ(std::string(buffer, 5), "upper");
}

// A name is opened, looked at and erased as written when it is there so,
// and otherwise found in its folder whatever the case of each component; an
// exact name wins over one in another case.
TEST_F(PosixHostTest, EachOperationFindsANameWrittenInAnyCase) {
  ASSERT_EQ(mkdir("BLT", 0777), 0);
  Write("FILE", "x");
  const std::vector<std::string> kFiles = {"BLT/STATS.BLT", "Exact.Dat", "EXACT.DAT", "upper.dat"};
  struct Case {
    const char* name;
    const char* file;  // the one it names; null when none
    HostError error;   // Open's, Info's and Remove's
  } cases[] = {
      {"BLT\\STATS.BLT", "BLT/STATS.BLT", HostError::kNone},
      {"blt\\stats.blt", "BLT/STATS.BLT", HostError::kNone},
      {"Blt/Stats.Blt", "BLT/STATS.BLT", HostError::kNone},
      {"blt\\..\\blt\\STATS.blt", "BLT/STATS.BLT", HostError::kNone},
      {"Exact.Dat", "Exact.Dat", HostError::kNone},
      {"EXACT.DAT", "EXACT.DAT", HostError::kNone},
      {"UPPER.DAT", "upper.dat", HostError::kNone},
      {"BLT\\NONE.BLT", nullptr, HostError::kNotFound},
      {"none.dat", nullptr, HostError::kNotFound},
      {"NODIR\\X.DAT", nullptr, HostError::kPathNotFound},
      {"FILE\\X.DAT", nullptr, HostError::kPathNotFound},
  };
  for (const Case& c : cases) {
    for (const std::string& file : kFiles) Write(file, file);
    DosFiles files(host_);
    {
      Result<DosHandle> h = files.DosOpen(c.name, Access::Read, Sharing::Compatibility);
      EXPECT_EQ(h.status().cause(), c.error) << c.name;
      std::string buffer(82, ' ');
      if (h.ok()) {
        EXPECT_EQ(files.DosReadLine(*h, buffer).value(), c.file) << c.name;
      }
    }
    HostFileInfo info;
    EXPECT_EQ(host_.Info(c.name, &info), c.error) << c.name;
    EXPECT_EQ(info.exists, c.error == HostError::kNone) << c.name;
    EXPECT_EQ(host_.Remove(c.name), c.error) << c.name;
    // The file erased is the one named, and no other.
    for (const std::string& file : kFiles) {
      const bool named = c.file != nullptr && file == c.file;
      EXPECT_EQ(access(file.c_str(), F_OK) == 0, !named) << c.name << ": " << file;
    }
  }
}

// A link is looked at for what it leads to; one that leads nowhere is no file.
TEST_F(PosixHostTest, InfoTellsWhatALinkLeadsTo) {
  ASSERT_EQ(mkdir("BLT", 0777), 0);
  Write("RO.DAT", "x");
  ASSERT_EQ(chmod("RO.DAT", 0444), 0);
  ASSERT_EQ(symlink("RO.DAT", "RO.LNK"), 0);
  ASSERT_EQ(symlink("BLT", "DIR.LNK"), 0);
  ASSERT_EQ(symlink("GONE.DAT", "GONE.LNK"), 0);
  struct Case {
    const char* name;
    HostError error;
    bool directory, read_only, regular;
  } cases[] = {
      {"ro.lnk", HostError::kNone, false, true, true},
      {"DIR.LNK", HostError::kNone, true, false, false},
      {"gone.lnk", HostError::kNotFound, false, false, false},
      {"BLT\\..\\RO.LNK", HostError::kNone, false, true, true},
  };
  for (const Case& c : cases) {
    HostFileInfo info;
    EXPECT_EQ(host_.Info(c.name, &info), c.error) << c.name;
    EXPECT_EQ(info.is_directory, c.directory) << c.name;
    EXPECT_EQ(info.read_only, c.read_only) << c.name;
    EXPECT_EQ(info.regular, c.regular) << c.name;
  }
}

// What one operation looked up is never an answer to the next: a file made,
// renamed or erased between two operations, by this host or another
// process, in the same letter case or another, is seen by the next one.
TEST_F(PosixHostTest, NoOperationAnswersFromWhatAnEarlierOneLookedUp) {
  HostFileInfo info;
  bool same = true;
  EXPECT_EQ(host_.Info("NEW.DAT", &info), HostError::kNotFound);
  EXPECT_FALSE(host_.SameAsAny("NEW.DAT", {"Quorvelt.Dat", "BLT\\NEW.DAT"}));
  Write("new.dat", "made by another");
  EXPECT_EQ(host_.Info("NEW.DAT", &info), HostError::kNone);
  EXPECT_TRUE(host_.SameAsAny("NEW.DAT", {"Quorvelt.Dat", "NEW.DAT"}));
  ASSERT_EQ(host_.SameFile("NEW.DAT", "new.dat", &same), HostError::kNone);
  EXPECT_TRUE(same);
  // The work file's way: made fresh, opened, erased, made again; the second
  // time over a link another process planted under the name in another case.
  Write("VICTIM", "victim");
  auto work_files = []() {
    std::vector<std::string> found;
    DIR* d = opendir(".");
    while (dirent* e = readdir(d)) {
      if (strcasecmp(e->d_name, "quorvelt.tmp") == 0) found.push_back(e->d_name);
    }
    closedir(d);
    return found;
  };
  for (int night = 0; night < 2; ++night) {
    int fd = -1;
    if (night == 1) {
      ASSERT_EQ(symlink("VICTIM", "quorvelt.tmp"), 0);
    }
    EXPECT_EQ(host_.Info("Quorvelt.Tmp", &info),
              night == 1 ? HostError::kNone : HostError::kNotFound);
    ASSERT_EQ(host_.Create("Quorvelt.Tmp", HostLinks::kRefuse, HostEntry::kTransient, &fd),
              HostError::kNone);
    ASSERT_EQ(host_.Close(fd), HostError::kNone);
    ASSERT_EQ(work_files().size(), 1u) << night;
    struct stat st;
    ASSERT_EQ(lstat(work_files()[0].c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << night;
    EXPECT_EQ(Read("VICTIM"), "victim");
    EXPECT_EQ(host_.Info("QUORVELT.TMP", &info), HostError::kNone);
    EXPECT_TRUE(host_.SameAsAny("quorvelt.tmp", {"Quorvelt.Tmp"}));
    ASSERT_EQ(
        host_.Open("quorvelt.TMP", HostAccess::kRead, HostLock::kShared, HostLinks::kRefuse, &fd),
        HostError::kNone);
    ASSERT_EQ(host_.Close(fd), HostError::kNone);
    EXPECT_EQ(host_.Remove("Quorvelt.Tmp"), HostError::kNone);
    EXPECT_EQ(host_.Info("quorvelt.tmp", &info), HostError::kNotFound);
    EXPECT_EQ(
        host_.Open("Quorvelt.Tmp", HostAccess::kRead, HostLock::kNone, HostLinks::kFollow, &fd),
        HostError::kNotFound);
  }
  // A folder renamed under the run into another case, and a file erased there.
  ASSERT_EQ(mkdir("Blt", 0777), 0);
  Write("Blt/STATS.BLT", "x");
  EXPECT_EQ(host_.Info("BLT\\STATS.BLT", &info), HostError::kNone);
  ASSERT_EQ(rename("Blt", "bLT"), 0);
  EXPECT_EQ(host_.Info("BLT\\STATS.BLT", &info), HostError::kNone);
  EXPECT_TRUE(host_.SameAsAny("BLT\\STATS.BLT", {"bLT/stats.blt"}));
  ASSERT_EQ(unlink("bLT/STATS.BLT"), 0);
  EXPECT_EQ(host_.Info("BLT\\STATS.BLT", &info), HostError::kNotFound);
  EXPECT_EQ(host_.Remove("blt\\stats.blt"), HostError::kNotFound);
  ASSERT_EQ(rmdir("bLT"), 0);
  EXPECT_EQ(host_.Info("BLT\\STATS.BLT", &info), HostError::kPathNotFound);
}

// A name against several, in one operation: the answer SameFile gives for
// each pair, whatever the names share (a folder listed for one name is
// still searched for the next), and a name that cannot be looked up is no
// reason to stop.
TEST_F(PosixHostTest, ANameAgainstManyIsSameFilePairByPair) {
  ASSERT_EQ(mkdir("BLT", 0777), 0);
  Write("BLT/STATS.BLT", "stats");
  Write("QUORVELT.DAT", "history");
  ASSERT_EQ(symlink("QUORVELT.DAT", "HIST.LNK"), 0);
  ASSERT_EQ(link("QUORVELT.DAT", "HARD.DAT"), 0);
  ASSERT_EQ(symlink("BLT", "SHOWN"), 0);
  struct Case {
    const char* name;
    std::vector<std::string> others;
    bool same;
  } cases[] = {
      {"BLT\\STATS.BLT", {"BLT\\Quorvelt.Dat", "BLT\\STATS.BLT"}, true},
      {"blt\\stats.blt", {"BLT\\Missing.Dat", "Blt\\Stats.Blt"}, true},
      {"BLT\\STATS.BLT", {"BLT\\Missing.Dat", "BLT\\Other.Blt", "Quorvelt.Dat"}, false},
      {"SHOWN\\stats.blt", {"PCBSTATS.DAT", "blt/STATS.BLT"}, true},
      {"Quorvelt.Dat", {"PCBSTATS.DAT", "hist.lnk"}, true},
      {"HARD.DAT", {"Quorvelt.cfg", "quorvelt.dat"}, true},
      {"NEW.BLT", {"BLT\\NEW.BLT", "new.blt"}, true},  // neither there yet, one folder
      {"BLT\\NEW.BLT", {"NEW.BLT", "Quorvelt.Dat"}, false},
      {"NEW.BLT", {"Quorvelt.Dat"}, false},
      {"BLT\\STATS.BLT", {"Z:\\STATS.BLT", "blt\\STATS.blt"}, true},  // no drive Z
      {"Z:\\STATS.BLT", {"Z:\\STATS.BLT"}, false},
      {"BLT\\STATS.BLT", {}, false},
  };
  for (const Case& c : cases) {
    bool pairwise = false;
    for (const std::string& other : c.others) {
      bool same = false;
      pairwise |= host_.SameFile(c.name, other, &same) == HostError::kNone && same;
    }
    EXPECT_EQ(pairwise, c.same) << c.name;
    EXPECT_EQ(host_.SameAsAny(c.name, c.others), c.same) << c.name;
  }
}

TEST_F(PosixHostTest, RealFailuresGiveTheirNumbers) {
  Write("FILE", "x");
  ASSERT_EQ(mkdir("DIR", 0777), 0);
  DosFiles files(host_);
  struct Case {
    const char* name;
    int16_t number;
  } cases[] = {{"MISSING.DAT", 53}, {"NODIR/X.DAT", 76}, {"FILE/X.DAT", 76}, {"DIR", 75}};
  for (const Case& c : cases) {
    EXPECT_EQ(OpenNumber(files, c.name, Access::Read, Sharing::Compatibility), c.number) << c.name;
  }
  EXPECT_EQ(OpenNumber(files, std::string(65, 'A'), Access::Read, Sharing::Compatibility), 64);
  Result<bool> exists = files.DosExists("DIR");
  EXPECT_TRUE(exists.ok());
  EXPECT_FALSE(*exists);
}

TEST_F(PosixHostTest, ReadOnlyFilesRefuseWritersEvenRoot) {
  Write("RO.DAT", "keep");
  ASSERT_EQ(chmod("RO.DAT", 0444), 0);
  DosFiles files(host_);
  EXPECT_EQ(files.DosCreateEmpty("RO.DAT").number(), 87);
  EXPECT_EQ(OpenNumber(files, "RO.DAT", Access::Write, Sharing::Compatibility), 75);
  Write("SRC", "new");
  EXPECT_EQ(files.DosCopy("SRC", "RO.DAT", std::string(4096, ' ')).number(), 87);
  EXPECT_EQ(Read("RO.DAT"), "keep");
}

TEST_F(PosixHostTest, LockHeldByAnotherProcessIsASharingConflict) {
  Write("Quorvelt.Dat", std::string(20, 'h'));
  DosFiles files(host_);
  {
    LockedByChild other("Quorvelt.Dat");
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(OpenNumber(files, "Quorvelt.Dat", Access::Read, Sharing::Compatibility), 86);
    EXPECT_EQ(OpenNumber(files, "Quorvelt.Dat", Access::Write, Sharing::Compatibility), 86);
    EXPECT_EQ(OpenNumber(files, "Quorvelt.Dat", Access::Read, Sharing::DenyNone), 0);
  }
  EXPECT_EQ(OpenNumber(files, "Quorvelt.Dat", Access::Write, Sharing::Compatibility), 0);
}

TEST_F(PosixHostTest, RecordsAndLinesOverRealFiles) {
  Write("H.DAT", std::string(30, 'h'));
  DosFiles files(host_);
  Result<DosHandle> h = files.DosOpen("H.DAT", Access::Write, Sharing::Compatibility);
  char record[20];
  std::fill(record, record + 20, 'n');
  EXPECT_TRUE(files.DosPutRecord(*h, record, 4, 20).ok());
  EXPECT_TRUE(h->Close().ok());
  EXPECT_EQ(Read("H.DAT"), std::string(30, 'h') + std::string(30, '\0') + std::string(20, 'n'));
  h = files.DosOpen("H.DAT", Access::Read, Sharing::Compatibility);
  EXPECT_EQ(files.DosFileSize(*h).value(), 80);
  EXPECT_TRUE(files.DosGetRecord(*h, record, 4, 20).ok());
  EXPECT_EQ(files.DosGetRecord(*h, record, 5, 20).number(), 62);
  Write("C.CFG", "AB\r\nCD");
  Result<DosHandle> c = files.DosOpen("C.CFG", Access::Read, Sharing::Compatibility);
  std::string buffer(82, ' ');
  EXPECT_EQ(files.DosReadLine(*c, buffer).value(), "AB");
  EXPECT_EQ(files.DosReadLine(*c, buffer).value(), "CD");
  EXPECT_TRUE(files.DosAtEnd(*c).value());
}

TEST_F(PosixHostTest, CopyReplacesAtomicallyAndFailuresKeepTheOldBulletin) {
  Write("Quorvelt.Tmp", "new bulletin");
  Write("STATS.BLT", "old bulletin");
  ASSERT_EQ(chmod("STATS.BLT", 0640), 0);
  struct stat before, after;
  ASSERT_EQ(stat("STATS.BLT", &before), 0);
  DosFiles files(host_);
  const std::string buffer(4096, ' ');

  EXPECT_EQ(files.DosCopy("Quorvelt.Tmp", "NODIR\\STATS.BLT", buffer).number(), 76);
  EXPECT_EQ(files.DosCopy("MISSING", "NEW.BLT", buffer).number(), 53);
  EXPECT_NE(access("NEW.BLT", F_OK), 0);
  EXPECT_EQ(Read("STATS.BLT"), "old bulletin");

  EXPECT_TRUE(files.DosCopy("Quorvelt.Tmp", "stats.blt", buffer).ok());
  ASSERT_EQ(stat("STATS.BLT", &after), 0);
  EXPECT_EQ(Read("STATS.BLT"), "new bulletin");
  EXPECT_NE(before.st_ino, after.st_ino);  // renamed into place, never rewritten
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_FALSE(TempLeft());

  // A temporary left by a killed run is swept; one still in use is not.
  Write(".quorvelt-Killed", "stale");
  Write(".quorvelt-InUse1", "busy");
  int busy = open(".quorvelt-InUse1", O_RDWR);
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(busy, F_OFD_SETLK, &fl), 0);
  EXPECT_TRUE(files.DosCopy("Quorvelt.Tmp", "STATS.BLT", buffer).ok());
  EXPECT_NE(access(".quorvelt-Killed", F_OK), 0);
  EXPECT_EQ(access(".quorvelt-InUse1", F_OK), 0);
  close(busy);
  unlink(".quorvelt-InUse1");
  // Only a regular file is a temporary: a FIFO or a device under such a
  // name (another user's, in a shared folder) is not erased.
  ASSERT_EQ(mkfifo(".quorvelt-AFifo1", 0666), 0);
  const bool device =
      geteuid() == 0 && mknod(".quorvelt-Device", S_IFCHR | 0666, makedev(1, 3)) == 0;
  EXPECT_TRUE(files.DosCopy("Quorvelt.Tmp", "STATS.BLT", buffer).ok());
  struct stat odd;
  EXPECT_EQ(lstat(".quorvelt-AFifo1", &odd), 0);
  EXPECT_TRUE(S_ISFIFO(odd.st_mode));
  if (device) {
    EXPECT_EQ(lstat(".quorvelt-Device", &odd), 0);
    EXPECT_TRUE(S_ISCHR(odd.st_mode));
  }
  unlink(".quorvelt-AFifo1");
  unlink(".quorvelt-Device");

  // A symbolic link keeps pointing at the replaced bulletin.
  ASSERT_EQ(symlink("STATS.BLT", "LINK.BLT"), 0);
  Write("Quorvelt.Tmp", "newer");
  EXPECT_TRUE(files.DosCopy("Quorvelt.Tmp", "LINK.BLT", buffer).ok());
  struct stat link;
  ASSERT_EQ(lstat("LINK.BLT", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(Read("STATS.BLT"), "newer");
  // A link to a path from the root is walked from there.
  ASSERT_EQ(symlink((dir_ + "/STATS.BLT").c_str(), "ROOTED.BLT"), 0);
  Write("Quorvelt.Tmp", "newest");
  EXPECT_TRUE(files.DosCopy("Quorvelt.Tmp", "ROOTED.BLT", buffer).ok());
  EXPECT_EQ(Read("STATS.BLT"), "newest");
  EXPECT_FALSE(TempLeft());
}

// A link at an output's name is followed as the kernel's protected links
// allow: in a sticky folder its group or everyone may write, only the
// folder owner's link or the run's own; another user's is refused and its
// target (here root's) stays as it was. Each hop of a chain is held to it.
TEST_F(PosixHostTest, ALinkInAStickySharedFolderIsFollowedOnlyWhenTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
  constexpr uid_t kRoot = 0, kOther = 65534;
  struct Row {
    mode_t folder_mode;
    uid_t folder_owner, link_owner;
    bool followed;
  } rows[] = {
      {01777, kRoot, kOther, false},  // /tmp, another user's link
      {01770, kRoot, kOther, false},  // a group's sticky folder
      {01777, kOther, kRoot, true},   // the run's own link
      {01777, kOther, kOther, true},  // the folder owner's link
      {01755, kRoot, kOther, true},   // sticky, written by its owner only
      {00777, kRoot, kOther, true},   // not sticky: anyone may replace anything anyway
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::oct << row.folder_mode << std::dec << " folder of "
                                    << row.folder_owner << ", link of " << row.link_owner);
    Write("secret", "root's");
    ASSERT_EQ(chmod("secret", 0600), 0);
    ASSERT_EQ(mkdir("shared", 0700), 0);
    ASSERT_EQ(symlink("../secret", "shared/out"), 0);
    ASSERT_EQ(lchown("shared/out", row.link_owner, row.link_owner), 0);
    ASSERT_EQ(chown("shared", row.folder_owner, row.folder_owner), 0);
    ASSERT_EQ(chmod("shared", row.folder_mode), 0);
    {
      Result<std::unique_ptr<HostReplacement>> begun = host_.BeginReplace("shared/out");
      if (row.followed) {
        ASSERT_TRUE(begun.ok());
        EXPECT_EQ((*begun)->Write("new"), HostError::kNone);
        EXPECT_EQ((*begun)->Commit(-1), HostError::kNone);
        EXPECT_EQ(Read("secret"), "new");
      } else {
        EXPECT_EQ(begun.status().cause(), HostError::kAccessDenied);
        EXPECT_EQ(Read("secret"), "root's");
        EXPECT_EQ(host_.Explain("shared/out", HostError::kAccessDenied).reason,
                  "a link another user made in a shared sticky folder is not followed");
      }
    }
    ASSERT_EQ(system("rm -rf shared"), 0);
  }

  // A trusted link that leads on to another user's link in /tmp's kind of folder.
  Write("secret", "root's");
  ASSERT_EQ(mkdir("shared", 01777), 0);
  ASSERT_EQ(chmod("shared", 01777), 0);
  ASSERT_EQ(symlink("../secret", "shared/hop"), 0);
  ASSERT_EQ(lchown("shared/hop", kOther, kOther), 0);
  ASSERT_EQ(symlink("shared/hop", "out"), 0);
  EXPECT_EQ(host_.BeginReplace("out").status().cause(), HostError::kAccessDenied);
  EXPECT_EQ(Read("secret"), "root's");
}

// Another user who may write a shared folder swaps a name on an output's
// way for a link of theirs to root's folder, once the walk has looked at it
// (or once the replacement has begun): the output is made where the walk
// checked, or refused, and root's file keeps its bytes. By name, each of
// these would have followed the planted link.
TEST_F(PosixHostTest, ANameSwappedForALinkAfterItsCheckIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
  constexpr uid_t kOther = 65534;
  struct Row {
    const char* output;
    const char* swapped;  // the name on the way swapped, once it has been looked at
    const char* planted;  // what the other user's link there leads to ("" for a FIFO)
    bool at_commit;       // swapped between the replacement's start and its commit instead
    const char* written;  // the file that gets the output; nullptr when it is refused
  } rows[] = {
      {"shared/dir/out", "shared/dir", "../secret", false, "shared/moved/out"},
      {"shared/dir/sub/out", "shared/dir", "../secret", false, "shared/moved/sub/out"},
      {"shared/dir/out", "shared/dir", "../secret", true, "shared/moved/out"},
      {"shared/link", "shared/link", "../secret/out", false, "mine"},
      {"shared/plain", "shared/plain", "../secret/out", false, nullptr},
      {"shared/plain", "shared/plain", "", false, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.output << ", " << row.swapped << " -> " << row.planted
                                    << (row.at_commit ? " at the commit" : ""));
    ASSERT_EQ(mkdir("secret", 0700), 0);
    ASSERT_EQ(mkdir("secret/sub", 0700), 0);
    Write("secret/out", "root's");
    Write("secret/sub/out", "root's");
    Write("mine", "mine");
    ASSERT_EQ(mkdir("shared", 01777), 0);
    ASSERT_EQ(chmod("shared", 01777), 0);
    ASSERT_EQ(mkdir("shared/dir", 0777), 0);
    ASSERT_EQ(mkdir("shared/dir/sub", 0777), 0);
    ASSERT_EQ(chown("shared/dir", kOther, kOther), 0);
    ASSERT_EQ(symlink("../mine", "shared/link"), 0);  // root's own link: followed
    Write("shared/plain", "plain");
    auto swap = [&row] {
      if (std::string_view(row.swapped) == "shared/dir") {
        ASSERT_EQ(rename("shared/dir", "shared/moved"), 0);
      } else {
        ASSERT_EQ(unlink(row.swapped), 0);
      }
      if (*row.planted == '\0') {
        ASSERT_EQ(mkfifo(row.swapped, 0666), 0);
      } else {
        ASSERT_EQ(symlink(row.planted, row.swapped), 0);
        ASSERT_EQ(lchown(row.swapped, kOther, kOther), 0);
      }
    };
    bool swapped = false;
    host_.WatchWays([&](const std::string& walked) {
      if (!row.at_commit && !swapped && walked == row.swapped) {
        swapped = true;
        swap();
      }
    });
    {
      Result<std::unique_ptr<HostReplacement>> begun = host_.BeginReplace(row.output);
      if (row.at_commit) swap();
      if (row.written != nullptr) {
        ASSERT_TRUE(begun.ok()) << static_cast<int>(begun.status().cause());
        EXPECT_EQ((*begun)->Write("new"), HostError::kNone);
        EXPECT_EQ((*begun)->Commit(-1), HostError::kNone);
        EXPECT_EQ(Read(row.written), "new");
      } else {
        EXPECT_EQ(begun.status().cause(), HostError::kAccessDenied);
        struct stat left;
        ASSERT_EQ(lstat(row.swapped, &left), 0);
        EXPECT_FALSE(S_ISREG(left.st_mode));  // what was planted is not replaced
      }
    }
    host_.WatchWays({});
    EXPECT_EQ(Read("secret/out"), "root's");
    EXPECT_EQ(Read("secret/sub/out"), "root's");
    if (std::string_view(row.written ? row.written : "") != "mine") {
      EXPECT_EQ(Read("mine"), "mine");
    }
    if (*row.planted != '\0' && row.written == nullptr) {
      EXPECT_EQ(host_.Explain(row.output, HostError::kAccessDenied).reason,
                "a link another user made in a shared sticky folder is not followed");
    }
    EXPECT_EQ(system("rm -rf shared secret mine"), 0);
  }
}

// An output checked against the run's own files and then, before it is
// replaced, swapped by a user who may write its folder for a link to one of
// them, or for another name of one (the own files named in another letter
// case, as DOS names may be): the replacement, which
// asks again of what it opened, refuses it, and the own file keeps its bytes.
TEST_F(PosixHostTest, AnOutputSwappedForALinkToAnOwnFileIsRefused) {
  const std::vector<std::string> own = {"hist.dat", "QUORVELT.CFG"};
  Write("HIST.DAT", "history");
  Write("Quorvelt.cfg", "configuration");
  Write("SRC", "new");
  ASSERT_EQ(symlink("HIST.DAT", "hist.link"), 0);
  ASSERT_EQ(mkdir("blt", 0777), 0);
  // A symbolic link, or a second name of the file itself ("=" first).
  for (const char* planted : {"../HIST.DAT", "../hist.link", "../Quorvelt.cfg", "=HIST.DAT"}) {
    SCOPED_TRACE(planted);
    Write("blt/out", "old");
    host_.WatchWays([planted](const std::string& walked) {
      if (walked != "blt/out") return;
      ASSERT_EQ(unlink("blt/out"), 0);
      if (*planted == '=') {
        ASSERT_EQ(link(planted + 1, "blt/out"), 0);
      } else {
        ASSERT_EQ(symlink(planted, "blt/out"), 0);
      }
    });
    {
      BegunOutput begun = BeginOutput(host_, "blt/out", own);
      EXPECT_EQ(begun.refusal, OutputRefusal::kNone);  // checked before the swap
      EXPECT_EQ(begun.replacement.status().cause(), HostError::kAccessDenied);
    }
    // The bulletin's copy, checked against the run's files at its start.
    ASSERT_EQ(unlink("blt/out"), 0);
    Write("blt/out", "old");
    DosFiles files(host_);
    EXPECT_EQ(files.DosCopy("SRC", "blt/out", std::string(100, ' '), Links::Refuse, own).cause(),
              HostError::kAccessDenied);
    host_.WatchWays({});
    EXPECT_EQ(Read("HIST.DAT"), "history");
    EXPECT_EQ(Read("Quorvelt.cfg"), "configuration");
    ASSERT_EQ(unlink("blt/out"), 0);
  }
  // Unswapped, the same output is replaced.
  Write("blt/out", "old");
  BegunOutput begun = BeginOutput(host_, "blt/out", own);
  ASSERT_TRUE(begun.replacement.ok());
  EXPECT_EQ((*begun.replacement)->Write("new"), HostError::kNone);
  EXPECT_EQ((*begun.replacement)->Commit(-1), HostError::kNone);
  EXPECT_EQ(Read("blt/out"), "new");
  EXPECT_FALSE(TempLeft());
}

// A chain of links is followed as far as the kernel would follow it: 40
// links, and one more is no way to the file.
TEST_F(PosixHostTest, AChainOfLinksIsFollowedAsFarAsTheKernelWould) {
  Write("target", "old");
  for (int link = 0; link <= 40; ++link) {
    const std::string to = link == 0 ? "target" : "l" + std::to_string(link - 1);
    ASSERT_EQ(symlink(to.c_str(), ("l" + std::to_string(link)).c_str()), 0);
  }
  {
    Result<std::unique_ptr<HostReplacement>> begun = host_.BeginReplace("l39");
    ASSERT_TRUE(begun.ok());
    EXPECT_EQ((*begun)->Write("new"), HostError::kNone);
    EXPECT_EQ((*begun)->Commit(-1), HostError::kNone);
  }
  EXPECT_EQ(Read("target"), "new");
  EXPECT_EQ(host_.BeginReplace("l40").status().cause(), HostError::kPathNotFound);
  EXPECT_FALSE(TempLeft());
}

// Runs `then` in a child process working as `uid` with the board's group
// `gid` alone, in `folder`, under `mask` (by default the umask a group-shared
// board is run with); the child's exit status is what `then` returns. `ready`
// (when given) is written once `then` has begun its part, which `then` tells
// by calling it.
pid_t AsMemberOfTheGroup(uid_t uid, gid_t gid, const char* folder, int ready,
                         int (*then)(PosixHost&, int), mode_t mask = 002) {
  pid_t child = fork();
  if (child != 0) return child;
  if (setgroups(1, &gid) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0 ||
      chdir(folder) != 0) {
    _exit(100);
  }
  umask(mask);
  int status;
  {
    PosixHost host;
    status = then(host, ready);
  }
  _exit(status);
}

// Replaces `name` with "new": 0, or what failed (10 and the host's cause
// when the replacement could not begin), as a child's exit status.
int Replaced(PosixHost& host, const char* name) {
  Result<std::unique_ptr<HostReplacement>> begun = host.BeginReplace(name);
  if (!begun.ok()) return 10 + static_cast<int>(begun.status().cause());
  if ((*begun)->Write("new") != HostError::kNone) return 2;
  return (*begun)->Commit(-1) == HostError::kNone ? 0 : 3;
}

int ExitStatusOf(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A folder its users may enter and write but not list (0733, a drop box)
// takes another user's output all the same, as the output's folder or as
// the current one: it is held by a descriptor that only walks, and only the
// sweep of stale temporaries, which needs the listing, is left out.
TEST_F(PosixHostTest, AFolderThatMayNotBeListedStillTakesAnOutput) {
  if (geteuid() != 0) GTEST_SKIP() << "another user needs root to be";
  constexpr uid_t kOther = 65534;
  ASSERT_EQ(chmod(".", 0755), 0);
  ASSERT_EQ(mkdir("drop", 0733), 0);
  ASSERT_EQ(chmod("drop", 0733), 0);
  struct Row {
    const char* folder;  // where the other user's run is
    int (*then)(PosixHost&, int);
  } rows[] = {
      {".", [](PosixHost& host, int) { return Replaced(host, "drop/out"); }},
      {"drop", [](PosixHost& host, int) { return Replaced(host, "out"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    unlink("drop/out");
    EXPECT_EQ(ExitStatusOf(AsMemberOfTheGroup(kOther, kOther, row.folder, -1, row.then)), 0);
    EXPECT_EQ(Read("drop/out"), "new");
  }
}

// A file in the run's own folder that the run may not read (write-only, or
// another's) is replaced all the same, as the folder allows, and another
// process's lock on it still means "not replaced": what it is and who locks
// it are asked of it opened as far as the run may open it.
TEST_F(PosixHostTest, AFileTheRunMayNotReadIsReplacedAsItsLocksAllow) {
  if (geteuid() != 0) GTEST_SKIP() << "another user needs root to be";
  constexpr uid_t kOther = 65534;
  ASSERT_EQ(chmod(".", 0755), 0);
  ASSERT_EQ(mkdir("mine", 0755), 0);
  ASSERT_EQ(chown("mine", kOther, kOther), 0);
  struct Row {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool locked;
    int status;  // the other user's replacement's, as Replaced gives it
  } rows[] = {
      {"its own, write-only", kOther, 0200, false, 0},
      {"root's, not its to read or write", 0, 0600, false, 0},
      {"its own, write-only, locked by another process", kOther, 0200, true,
       10 + static_cast<int>(HostError::kSharing)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    unlink("mine/out");
    Write("mine/out", "old");
    ASSERT_EQ(chown("mine/out", row.owner, row.owner), 0);
    ASSERT_EQ(chmod("mine/out", row.mode), 0);
    std::optional<LockedByChild> lock;
    if (row.locked) {
      ASSERT_TRUE(lock.emplace("mine/out").locked());
    }
    EXPECT_EQ(ExitStatusOf(
                  AsMemberOfTheGroup(kOther, kOther, "mine", -1,
                                     [](PosixHost& host, int) { return Replaced(host, "out"); })),
              row.status);
    EXPECT_EQ(Read("mine/out"), row.status == 0 ? "new" : "old");
    struct stat st;
    ASSERT_EQ(stat("mine/out", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, row.mode);
    ASSERT_EQ(chdir("mine"), 0);
    EXPECT_FALSE(TempLeft());
    ASSERT_EQ(chdir(".."), 0);
  }
}

// In a board its group shares but none may list (0330), the board lock is a
// lock file: another member's run, alive or killed, must not lock the next
// member out with it, so it has the mode the board's own files are made with.
TEST_F(PosixHostTest, TheBoardLockFileOfAGroupSharedBoardIsTheGroups) {
  if (geteuid() != 0) GTEST_SKIP() << "two users of one group need root to be";
  constexpr uid_t kFirst = 65533, kSecond = 65532;
  constexpr gid_t kBoardGroup = 65534;
  ASSERT_EQ(mkdir("board", 0700), 0);
  ASSERT_EQ(chown("board", kFirst, kBoardGroup), 0);
  ASSERT_EQ(chmod("board", 0330), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The first member's run takes the board and is killed while it holds it.
  pid_t first =
      AsMemberOfTheGroup(kFirst, kBoardGroup, "board", ready[1], [](PosixHost& host, int fd) {
        if (host.LockBoard() != HostError::kNone) return 1;
        char c = 1;
        if (write(fd, &c, 1) != 1) return 2;
        pause();
        return 0;
      });
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  struct stat lock;
  ASSERT_EQ(stat("board/.quorvelt-board.lock", &lock), 0);
  EXPECT_EQ(lock.st_mode & 0777, 0664u);
  auto take = [](PosixHost& host, int) { return static_cast<int>(host.LockBoard()); };
  // Held: the second member's run is told to wait its turn, not refused.
  EXPECT_EQ(ExitStatusOf(AsMemberOfTheGroup(kSecond, kBoardGroup, "board", -1, take)),
            static_cast<int>(HostError::kSharing));
  kill(first, SIGKILL);
  EXPECT_EQ(ExitStatusOf(first), -SIGKILL);
  // Left by the killed run: the next member's run takes it.
  EXPECT_EQ(ExitStatusOf(AsMemberOfTheGroup(kSecond, kBoardGroup, "board", -1, take)),
            static_cast<int>(HostError::kNone));
}

// Whoever runs, any two runs lock a common object, so two never go at once:
// in a folder its owner may list and its group only enter and write (0730),
// the owner's run and a member's take turns, whichever came first; a lock
// file a member's umask made 0644 is still the next member's to wait for; a
// member who may list the folder but not write it (0750) meets the owner at
// the folder where it cannot have the file. After the holder is killed, the other takes the lock at
// once.
TEST_F(PosixHostTest, TheBoardLockIsOneObjectWhoeverRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "two users of one group need root to be";
  constexpr uid_t kOwner = 65533, kMember = 65532;
  constexpr gid_t kBoardGroup = 65534;
  ASSERT_EQ(chmod(".", 0755), 0);
  const struct {
    mode_t folder;
    uid_t holder;
    mode_t holder_umask;
    uid_t taker;
  } rows[] = {
      {0730, kOwner, 002, kMember}, {0730, kMember, 002, kOwner},
      {0730, kMember, 022, kOwner},  // a lock file the holder's umask made 0644
      {0330, kOwner, 022, kMember},  // the same where neither may list
      {0750, kOwner, 077, kMember},  // one the other may not even read: the folder
      {0750, kMember, 022, kOwner},  // the member may not make it: the folder
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << std::oct << row.folder << std::dec << ", held by " << row.holder << " (umask "
                 << std::oct << row.holder_umask << std::dec << "), taken by " << row.taker);
    ASSERT_EQ(mkdir("board", 0700), 0);
    ASSERT_EQ(chown("board", kOwner, kBoardGroup), 0);
    ASSERT_EQ(chmod("board", row.folder), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = AsMemberOfTheGroup(
        row.holder, kBoardGroup, "board", ready[1],
        [](PosixHost& host, int fd) {
          if (host.LockBoard() != HostError::kNone) return 1;
          char c = 1;
          if (write(fd, &c, 1) != 1) return 2;
          pause();
          return 0;
        },
        row.holder_umask);
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    auto take = [](PosixHost& host, int) { return static_cast<int>(host.LockBoard()); };
    EXPECT_EQ(ExitStatusOf(AsMemberOfTheGroup(row.taker, kBoardGroup, "board", -1, take)),
              static_cast<int>(HostError::kSharing));
    kill(holder, SIGKILL);
    EXPECT_EQ(ExitStatusOf(holder), -SIGKILL);
    EXPECT_EQ(ExitStatusOf(AsMemberOfTheGroup(row.taker, kBoardGroup, "board", -1, take)),
              static_cast<int>(HostError::kNone));
    ASSERT_EQ(system("rm -rf board"), 0);
  }
  // A folder the run may neither list nor write has no lock to give: the run
  // is refused at once, for want of permission, and never goes on unlocked.
  ASSERT_EQ(mkdir("board", 0710), 0);
  ASSERT_EQ(chown("board", kOwner, kBoardGroup), 0);
  auto take = [](PosixHost& host, int) { return static_cast<int>(host.LockBoard()); };
  EXPECT_EQ(ExitStatusOf(AsMemberOfTheGroup(kMember, kBoardGroup, "board", -1, take)),
            static_cast<int>(HostError::kAccessDenied));
}

// A termination signal that arrives during a replacement takes effect only
// once the new file is in place or the temporary file is gone.
TEST_F(PosixHostTest, ASignalDuringTheCopyLeavesNoHalfBulletin) {
  // Of pieces enough that the copy's own thread starts: it holds the signal too.
  const std::string bulletin = "new bulletin" + std::string(3 << 20, '+');
  for (bool commit : {true, false}) {
    Write("SRC", bulletin);
    Write("STATS.BLT", "old bulletin");
    pid_t child = fork();
    if (child == 0) {
      PosixHost host;
      int from = -1;
      if (host.Open("SRC", HostAccess::kRead, HostLock::kShared, HostLinks::kFollow, &from) !=
          HostError::kNone) {
        _exit(3);
      }
      Result<std::unique_ptr<HostReplacement>> begun = host.BeginReplace("STATS.BLT");
      if (!begun.ok()) _exit(3);
      std::unique_ptr<HostReplacement> replacement = std::move(begun).value();
      kill(getpid(), SIGTERM);  // held off until the replacement is over
      if (replacement->CopyFrom(from) != HostError::kNone) _exit(4);
      // Committed, or given up: destroying it removes the temporary.
      if (commit && replacement->Commit(from) != HostError::kNone) _exit(5);
      replacement.reset();
      _exit(0);  // not reached: the signal ends the process first
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(Read("STATS.BLT") == (commit ? bulletin : "old bulletin")) << commit;
    EXPECT_FALSE(TempLeft());
  }
}

// A bulletin of many pieces comes whole, piece boundaries and all, copied by
// the kernel from a file or through memory from what it cannot copy (a
// memory file: another file system).
TEST_F(PosixHostTest, ALargeCopyComesWholeEitherWay) {
  constexpr size_t kMiB = 1 << 20;
  for (size_t size : {size_t{0}, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + 123}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 9);
    Write("SRC", bytes);
    int memory = memfd_create("bulletin", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    ASSERT_EQ(write(memory, bytes.data(), size), static_cast<ssize_t>(size));
    int file = open("SRC", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    for (int from : {file, memory}) {
      Write("STATS.BLT", "old bulletin");
      Result<std::unique_ptr<HostReplacement>> begun = host_.BeginReplace("STATS.BLT");
      ASSERT_TRUE(begun.ok());
      std::unique_ptr<HostReplacement> replacement = std::move(begun).value();
      EXPECT_EQ(replacement->CopyFrom(from), HostError::kNone);
      EXPECT_EQ(replacement->Commit(from), HostError::kNone);
      replacement.reset();
      EXPECT_TRUE(Read("STATS.BLT") == bytes) << size << (from == memory ? " through memory" : "");
      EXPECT_FALSE(TempLeft());
    }
    close(file);
    close(memory);
  }
}

// A device output is written not to block, so one that takes nothing more
// (a printer gone off line, a terminal held by its flow control) fails its
// write once it has taken nothing for the host's bound, rather than holding
// the run for ever; one that goes on taking is written whole. A pipe stands
// in for the device: full and unread, or read on.
TEST_F(PosixHostTest, AnOutputThatTakesNothingFailsItsWriteInTime) {
  const std::string bulletin(1 << 20, 'x');
  for (bool read_on : {false, true}) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    // The writer in a process of its own, so a write that holds on for ever
    // ends the case by its alarm instead of the suite.
    const pid_t child = fork();
    if (child == 0) {
      alarm(20);
      close(ends[0]);
      PosixHost host;
      host.BoundDeviceWaits(std::chrono::milliseconds(read_on ? 10000 : 50));
      size_t put = 0;
      const HostError wrote = host.WriteAt(ends[1], 0, bulletin.data(), bulletin.size(), &put);
      if (wrote == HostError::kNone) _exit(put == bulletin.size() ? 0 : 2);
      _exit(wrote == HostError::kIo && put > 0 && put < bulletin.size() ? 1 : 3);
    }
    close(ends[1]);
    size_t taken = 0;
    if (read_on) {
      fcntl(ends[0], F_SETFL, 0);
      char block[4096];
      for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;)
        taken += static_cast<size_t>(n);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ends[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "the write held on: " << status;
    EXPECT_EQ(WEXITSTATUS(status), read_on ? 0 : 1) << read_on;
    if (read_on) {
      EXPECT_EQ(taken, bulletin.size());
    }
  }
}

int LowestFreeDescriptor() {
  int fd = dup(0);
  close(fd);
  return fd;
}

TEST_F(PosixHostTest, NoDescriptorIsLeftOpenOnARefusalOrASweep) {
  Write("H.DAT", "history");
  LockedByChild other("H.DAT");
  ASSERT_TRUE(other.locked());
  const int lowest = LowestFreeDescriptor();
  {
    DosFiles files(host_);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(OpenNumber(files, "H.DAT", Access::Write, Sharing::Compatibility), 86);
    }
    // A bulletin under another process's lock is not replaced.
    Write("SRC", "new");
    EXPECT_EQ(files.DosCopy("SRC", "H.DAT", std::string(100, ' ')).number(), 86);
    EXPECT_EQ(Read("H.DAT"), "history");
    EXPECT_EQ(LowestFreeDescriptor(), lowest);
    // Temporaries of killed runs are swept, each closed again.
    for (const char* stale : {".quorvelt-AAAAAA", ".quorvelt-BBBBBB", ".quorvelt-CCCCCC"}) {
      Write(stale, "partial");
    }
    EXPECT_TRUE(files.DosCopy("SRC", "OUT.BLT", std::string(100, ' ')).ok());
    EXPECT_FALSE(TempLeft());
    EXPECT_EQ(LowestFreeDescriptor(), lowest);
  }
}

int OpenDescriptors() {
  int open = 0;
  for (int fd = 0; fd < 1024; ++fd) open += fcntl(fd, F_GETFD) != -1;
  return open;
}

TEST_F(PosixHostTest, AReplacedBulletinIsLetGoOfByTheHostsEnd) {
  Write("SRC", "new");
  Write("OUT.BLT", std::string(17 << 20, 'o'));  // large enough to be freed aside
  const int open_before = OpenDescriptors();
  {
    PosixHost host;
    DosFiles files(host);
    for (int night = 0; night < 3; ++night) {
      ASSERT_TRUE(files.DosCopy("SRC", "OUT.BLT", std::string(100, ' ')).ok());
      EXPECT_EQ(Read("OUT.BLT"), "new");
    }
  }
  EXPECT_EQ(OpenDescriptors(), open_before);
  EXPECT_FALSE(TempLeft());
}

TEST_F(PosixHostTest, DriveLettersAreMappedDirectories) {
  ASSERT_EQ(mkdir("srv", 0777), 0);
  ASSERT_EQ(mkdir("srv/PCB", 0777), 0);
  Write("srv/PCB/STATS.DAT", "deep");
  Write("srv/ROOT.DAT", "root");
  DriveMap drives;
  drives.roots['C' - 'A'] = dir_ + "/srv";
  PosixHost host(drives);
  DosFiles files(host);
  const std::pair<const char*, const char*> found[] = {
      {"C:\\PCB\\STATS.DAT", "deep"}, {"c:\\pcb\\stats.dat", "deep"}, {"C:ROOT.DAT", "root"},
      {"C:/root.dat", "root"},        {"C:PCB/STATS.DAT", "deep"},    {"C:PCB\\STATS.DAT", "deep"}};
  for (const auto& [name, bytes] : found) {
    Result<DosHandle> h = files.DosOpen(name, Access::Read, Sharing::Compatibility);
    ASSERT_TRUE(h.ok()) << name;
    std::string buffer(82, ' ');
    EXPECT_EQ(files.DosReadLine(*h, buffer).value(), bytes) << name;
  }
  for (const char* unmapped : {"D:\\PCB\\STATS.DAT", "d:ROOT.DAT"}) {
    const int16_t number = OpenNumber(files, unmapped, Access::Read, Sharing::Compatibility);
    EXPECT_EQ(number, 77) << unmapped;
    EXPECT_EQ(DosErrorText(number), "Invalid drive spec");
  }
  // Without a drive, a name stays relative to the working directory.
  Write("C", "not a drive");
  EXPECT_EQ(OpenNumber(files, "C", Access::Read, Sharing::Compatibility), 0);
  char* environment[] = {const_cast<char*>("QUORVELT_DRIVE_c=/srv/bbs"),
                         const_cast<char*>("QUORVELT_DRIVE_=x"),
                         const_cast<char*>("QUORVELT_DRIVE_DD=/no"), nullptr};
  DriveMap from_environment = DrivesFromEnvironment(environment);
  EXPECT_EQ(from_environment.roots['C' - 'A'], "/srv/bbs");
  EXPECT_EQ(from_environment.roots['D' - 'A'], "");
}

// Run from a folder on a mapped drive, a rooted name lies on that drive and
// a climbing one stops at the drive's folder, however many names the
// operation looks up.
TEST_F(PosixHostTest, NamesFromTheCurrentDriveStayOnIt) {
  ASSERT_EQ(mkdir("srv", 0777), 0);
  ASSERT_EQ(mkdir("srv/PCB", 0777), 0);
  ASSERT_EQ(mkdir("srv/PCB/BLT", 0777), 0);
  Write("srv/ROOT.DAT", "root");
  Write("srv/PCB/BLT/STATS.BLT", "stats");
  Write("ROOT.DAT", "outside the drive");
  DriveMap drives;
  drives.roots['C' - 'A'] = dir_ + "/srv";
  PosixHost host(drives);
  ASSERT_EQ(chdir("srv/PCB/BLT"), 0);
  DosFiles files(host);
  const std::pair<const char*, const char*> found[] = {
      {"\\ROOT.DAT", "root"},
      {"..\\..\\..\\..\\root.dat", "root"},
      {"\\pcb\\blt\\stats.blt", "stats"},
      {"..\\BLT\\STATS.BLT", "stats"},
  };
  for (const auto& [name, bytes] : found) {
    Result<DosHandle> h = files.DosOpen(name, Access::Read, Sharing::Compatibility);
    ASSERT_TRUE(h.ok()) << name;
    std::string buffer(82, ' ');
    EXPECT_EQ(files.DosReadLine(*h, buffer).value(), bytes) << name;
  }
  EXPECT_TRUE(host.SameAsAny("\\PCB\\BLT\\STATS.BLT", {"..\\..\\ROOT.DAT", "STATS.BLT"}));
  EXPECT_TRUE(host.SameAsAny("..\\..\\..\\ROOT.DAT", {"STATS.BLT", "\\root.dat"}));
}

// A current directory the host cannot name (here removed under the run)
// keeps a climbing name on no drive rather than letting it out of its drive.
TEST_F(PosixHostTest, AClimbingNameWhereTheFolderCannotBeToldStaysOnNoDrive) {
  ASSERT_EQ(mkdir("srv", 0777), 0);
  ASSERT_EQ(mkdir("srv/PCB", 0777), 0);
  ASSERT_EQ(mkdir("srv/PCB/GONE", 0777), 0);
  Write("OUTSIDE.DAT", "outside the drive");
  DriveMap drives;
  drives.roots['C' - 'A'] = dir_ + "/srv";
  PosixHost host(drives);
  ASSERT_EQ(chdir("srv/PCB/GONE"), 0);
  ASSERT_EQ(rmdir((dir_ + "/srv/PCB/GONE").c_str()), 0);
  HostFileInfo info;
  EXPECT_EQ(host.Info("..\\..\\..\\OUTSIDE.DAT", &info), HostError::kPathNotFound);
  EXPECT_FALSE(info.exists);
  EXPECT_EQ(host.Info("C:\\PCB", &info), HostError::kNone);
  EXPECT_TRUE(info.is_directory);
}

// A run whose current folder is removed under it still explains a failure,
// with the name as it was given, rather than looking for the folder for ever.
TEST_F(PosixHostTest, ExplainsAFailureWhereTheFolderIsGone) {
  ASSERT_EQ(mkdir("GONE", 0777), 0);
  PosixHost host;
  ASSERT_EQ(chdir("GONE"), 0);
  ASSERT_EQ(rmdir((dir_ + "/GONE").c_str()), 0);
  for (const char* name : {"Quorvelt.cfg", "BLT/STATS.BLT", ""}) {
    const HostExplanation explained = host.Explain(name, HostError::kNotFound);
    EXPECT_EQ(explained.path, name);
  }
}

// A failure explained on a name whose way or file is (now) there gives that
// name's own reason, whatever an earlier failed call left behind: a name
// that exists is no "Not a directory" for having followed one that was.
TEST_F(PosixHostTest, ExplainsEachNameWithItsOwnReason) {
  ASSERT_EQ(mkdir("BLT", 0777), 0);
  Write("THERE.DAT", "there");
  const struct {
    const char* name;
    HostError error;
    const char* reason;
  } cases[] = {
      {"THERE.DAT", HostError::kNotFound, "No such file or directory"},
      {"BLT\\NONE.BLT", HostError::kNotFound, "No such file or directory"},
      {"THERE.DAT\\SUB\\X.DAT", HostError::kPathNotFound, "Not a directory"},
      {"BLT", HostError::kPathNotFound, "No such file or directory"},
  };
  for (const auto& c : cases) {
    // The call before fails through a file taken as a folder.
    HostFileInfo info;
    ASSERT_EQ(host_.Info("THERE.DAT\\Y.DAT", &info), HostError::kPathNotFound);
    EXPECT_EQ(host_.Explain(c.name, c.error).reason, c.reason) << c.name;
  }
}

// Every letter from A to Z is a drive, in either case; the characters just
// outside them are no drive letters but parts of a plain name.
TEST_F(PosixHostTest, DriveLettersFromAToZ) {
  const struct {
    char letter;
    bool drive;
  } cases[] = {{'A', true}, {'a', true},  {'B', true},  {'M', true},  {'Y', true},  {'Z', true},
               {'z', true}, {'@', false}, {'[', false}, {'`', false}, {'{', false}, {'0', false}};
  DriveMap drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string root = dir_ + "/drive" + letter;
    ASSERT_EQ(mkdir(root.c_str(), 0777), 0);
    Write(root + "/X.DAT", std::string("on ") + letter);
    drives.roots[static_cast<size_t>(letter - 'A')] = root;
  }
  PosixHost host(drives);
  DosFiles files(host);
  for (const auto& c : cases) {
    const std::string name = std::string(1, c.letter) + ":X.DAT";
    // A name that is no drive's is a file of that name in the working directory.
    if (!c.drive) Write(name, "plain " + name);
    Result<DosHandle> h = files.DosOpen(name, Access::Read, Sharing::Compatibility);
    ASSERT_TRUE(h.ok()) << name;
    std::string buffer(82, ' ');
    const char upper = static_cast<char>(c.letter & ~0x20);
    EXPECT_EQ(files.DosReadLine(*h, buffer).value(),
              c.drive ? std::string("on ") + upper : "plain " + name)
        << name;
  }
  // The environment names every drive from A to Z, in either case, and no other.
  std::vector<std::string> settings;
  for (const auto& c : cases) {
    settings.push_back(std::string("QUORVELT_DRIVE_") + c.letter + "=/" + c.letter);
  }
  std::vector<char*> environment;
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  const DriveMap from_environment = DrivesFromEnvironment(environment.data());
  int mapped = 0;
  for (const std::string& root : from_environment.roots) mapped += !root.empty();
  EXPECT_EQ(mapped, 5);  // A, B, M, Y and Z; a and z, later in the list, win
  EXPECT_EQ(from_environment.roots[0], "/a");
  EXPECT_EQ(from_environment.roots[25], "/z");
  EXPECT_EQ(from_environment.roots['M' - 'A'], "/M");
}

}  // namespace
}  // namespace quorvelt
