// Who a run started as root works as, over folders and links in a scratch
// folder that root makes for other users.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

}  // namespace
}  // namespace quorvelt
