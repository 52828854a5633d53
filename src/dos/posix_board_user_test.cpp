// Who a run started as root works as, over folders and links in a scratch
// folder that root makes for other users.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "dos/board_user.h"

namespace quorvelt {
namespace {

constexpr uid_t kUser = 65534;

class BoardUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "other users' folders need root to make";
    char pattern[] = "/tmp/quorvelt-user-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(chmod(".", 0755), 0);
  }
  void TearDown() override {
    if (dir_.empty()) return;
    ASSERT_EQ(chdir(old_cwd_), 0);
    ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }

 protected:
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  char old_cwd_[4096];
};

int ExitStatusOf(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The board maker's folder is entered once, as the owner of what was opened:
// a root run in a root folder stays root, in a user's folder becomes the
// user, and through a user's link goes only where the user may. Once it is
// entered, renaming it away and planting a link to a root-only folder under
// its name leads nothing there.
TEST_F(BoardUserTest, AFolderIsEnteredAsTheOwnerOfWhatWasOpened) {
  ASSERT_EQ(mkdir("secret", 0700), 0);
  ASSERT_EQ(mkdir("home", 0755), 0);
  ASSERT_EQ(mkdir("home/board", 0755), 0);
  ASSERT_EQ(mkdir("home/users", 0755), 0);
  ASSERT_EQ(chown("home", kUser, kUser), 0);
  ASSERT_EQ(chown("home/users", kUser, kUser), 0);
  ASSERT_EQ(symlink("../secret", "home/planted"), 0);
  ASSERT_EQ(lchown("home/planted", kUser, kUser), 0);
  const struct {
    const char* folder;
    int status;  // 0: entered and the file made there; 1: refused
    uid_t user;  // the user it then works as
    const char* made;
  } rows[] = {
      {"home/board", 0, 0, "home/old/made"},
      {"home/users", 0, kUser, "home/old/made"},
      {"home/planted", 1, kUser, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder);
    int entered[2], swapped[2];
    ASSERT_EQ(pipe(entered), 0);
    ASSERT_EQ(pipe(swapped), 0);
    pid_t child = fork();
    if (child == 0) {
      const BoardUser user = EnterAsBoardUser(row.folder);
      char c = static_cast<char>(geteuid() == row.user);
      if (write(entered[1], &c, 1) != 1 || read(swapped[0], &c, 1) != 1) _exit(9);
      if (user.failed) _exit(1);
      _exit(open("made", O_WRONLY | O_CREAT | O_EXCL, 0600) >= 0 ? 0 : 2);
    }
    char as_user = 0;
    ASSERT_EQ(read(entered[0], &as_user, 1), 1);
    EXPECT_TRUE(as_user);
    // Swapped as the folder's neighbour could: the name now leads to root's folder.
    ASSERT_EQ(rename(row.folder, "home/old"), 0);
    ASSERT_EQ(symlink("../secret", row.folder), 0);
    char c = 1;
    ASSERT_EQ(write(swapped[1], &c, 1), 1);
    EXPECT_EQ(ExitStatusOf(child), row.status);
    if (row.made != nullptr) {
      EXPECT_EQ(access(row.made, F_OK), 0);
    }
    EXPECT_NE(access("secret/made", F_OK), 0);
    for (int fd : {entered[0], entered[1], swapped[0], swapped[1]}) close(fd);
    ASSERT_EQ(unlink(row.folder), 0);
    ASSERT_EQ(rename("home/old", row.folder), 0);
    unlink((std::string(row.folder) + "/made").c_str());
  }
}

// Each link on the way is followed as its maker: root's as root, a user's as
// that user. Another user who may write a folder on the way (not sticky)
// swaps a name for a link of theirs the moment it has been looked at: what
// is followed is still what was looked at, never their link as root.
TEST_F(BoardUserTest, ALinkIsFollowedAsItWasLookedAt) {
  const std::string scratch = dir();
  const struct {
    std::string folder;
    const char* swapped;  // the name in open/ swapped once looked at, or nullptr
    const char* entered;  // the folder it then works in; nullptr: refused
    uid_t user;
    std::string problem;  // why it was refused
  } rows[] = {
      {"open/board", nullptr, "boards/real", 0, ""},
      {"open/board", "board", "boards/real", 0, ""},
      {"open/way/real", "way", "boards/real", 0, ""},
      {scratch + "/open/way/./real/", "way", "boards/real", 0, ""},
      {"open/far", nullptr, "boards/real", 0, ""},        // a whole path from the root
      {"open/chain", nullptr, "boards/real", kUser, ""},  // a user's link the second hop
      {"open/users", nullptr, nullptr, kUser,             // a user's link to a root-only folder
       "cannot open open/users: Permission denied"},
      {"open/file", nullptr, nullptr, 0, "cannot open open/file: Not a directory"},
      {"open/gone", nullptr, nullptr, 0, "cannot open open/gone: No such file or directory"},
      {"open/loop", nullptr, nullptr, 0,
       "cannot open open/loop: Too many levels of symbolic links"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder + (row.swapped ? ", swapped" : ""));
    ASSERT_EQ(system("rm -rf open boards secret && mkdir -p boards/real secret/real open &&"
                     " touch open/file"),
              0);
    ASSERT_EQ(chmod("secret", 0700), 0);
    ASSERT_EQ(chmod("open", 0777), 0);
    const std::string far = scratch + "/boards/real";
    for (auto [name, to, users] :
         {std::tuple{"board", "../boards/real", false}, std::tuple{"way", "../boards", false},
          std::tuple{"far", far.c_str(), false}, std::tuple{"chain", "hop", false},
          std::tuple{"hop", "../boards/real", true}, std::tuple{"users", "../secret/real", true},
          std::tuple{"gone", "../nothing", false}, std::tuple{"loop", "loop", false},
          std::tuple{".board", "../secret/real", true}, std::tuple{".way", "../secret", true}}) {
      const std::string link = std::string("open/") + name;
      ASSERT_EQ(symlink(to, link.c_str()), 0);
      if (users) {
        ASSERT_EQ(lchown(link.c_str(), kUser, kUser), 0);
      }
    }
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    pid_t child = fork();
    if (child == 0) {
      bool swapped = false;
      const BoardUser user = EnterAsBoardUser(row.folder, [&](const std::string& name) {
        if (row.swapped == nullptr || name != row.swapped || swapped) return;
        swapped = true;  // their link, made beforehand, renamed over the name
        const std::string at = "open/" + name, theirs = "open/." + name;
        if (rename((scratch + "/" + theirs).c_str(), (scratch + "/" + at).c_str()) != 0) _exit(8);
      });
      struct stat here = {};
      const ino_t in = user.failed || stat(".", &here) != 0 ? 0 : here.st_ino;
      const uid_t as = geteuid();
      if (write(told[1], &in, sizeof in) != sizeof in ||
          write(told[1], &as, sizeof as) != sizeof as ||
          write(told[1], user.problem.data(), user.problem.size()) < 0) {
        _exit(9);
      }
      _exit(swapped == (row.swapped != nullptr) ? 0 : 7);
    }
    close(told[1]);
    ino_t in = 0;
    uid_t as = 0;
    char problem[256] = {};
    ASSERT_EQ(read(told[0], &in, sizeof in), static_cast<ssize_t>(sizeof in));
    ASSERT_EQ(read(told[0], &as, sizeof as), static_cast<ssize_t>(sizeof as));
    ASSERT_GE(read(told[0], problem, sizeof problem - 1), 0);
    close(told[0]);
    EXPECT_EQ(ExitStatusOf(child), 0) << "7: the name was not looked at";
    struct stat meant = {};
    if (row.entered != nullptr) {
      ASSERT_EQ(stat(row.entered, &meant), 0);
    }
    EXPECT_EQ(in, row.entered == nullptr ? 0 : meant.st_ino);
    EXPECT_EQ(as, row.user);
    EXPECT_EQ(problem, row.problem);
  }
}

// Root's own links are followed as far as the kernel follows a path's
// links, and no further.
TEST_F(BoardUserTest, AChainOfLinksAsLongAsTheKernelFollows) {
  ASSERT_EQ(mkdir("end", 0755), 0);
  // l0 -> l1 -> ... -> l40 -> end: 40 links from l1, 41 from l0.
  for (int i = 0; i <= 40; ++i) {
    const std::string next = i == 40 ? "end" : "l" + std::to_string(i + 1);
    ASSERT_EQ(symlink(next.c_str(), ("l" + std::to_string(i)).c_str()), 0);
  }
  for (const auto& [start, entered] : {std::pair{"l1", true}, std::pair{"l0", false}}) {
    ASSERT_EQ(chdir(dir().c_str()), 0);
    const BoardUser user = EnterAsBoardUser(start);
    EXPECT_EQ(user.failed, !entered) << start << ": " << user.problem;
    EXPECT_EQ(geteuid(), 0u) << start;
  }
}

}  // namespace
}  // namespace quorvelt
