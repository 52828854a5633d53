// Who a run started as root works as: the board folder's user (POSIX).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos/board_user.h"
#include "dos/descriptor.h"

namespace quorvelt {

namespace {

// Takes on `uid`'s groups and then the user for good; a user without an
// account gets `gid` alone.
BoardUser BecomeUser(uid_t uid, gid_t gid) {
  BoardUser result;
  std::vector<gid_t> groups;
  std::vector<char> text(16384);
  struct passwd entry, *account = nullptr;
  if (getpwuid_r(uid, &entry, text.data(), text.size(), &account) == 0 && account != nullptr) {
    gid = account->pw_gid;
    int count = 64;
    for (int tries = 0; tries < 4; ++tries) {
      groups.resize(static_cast<size_t>(count));
      int got = count;
      if (getgrouplist(account->pw_name, gid, groups.data(), &got) >= 0) {
        groups.resize(static_cast<size_t>(got));
        break;
      }
      count = got > count ? got : count * 4;
      groups.clear();
    }
  }
  if (groups.empty()) groups.push_back(gid);
  result.problem = "user " + std::to_string(uid) + ", group " + std::to_string(gid) + ": ";
  // Groups first, then the group, then the user: once the user is taken the
  // others can no longer be changed.
  const char* refused = nullptr;
  if (setgroups(groups.size(), groups.data()) != 0) {
    refused = "setgroups";
  } else if (setresgid(gid, gid, gid) != 0) {
    refused = "setresgid";
  } else if (setresuid(uid, uid, uid) != 0) {
    refused = "setresuid";
  }
  if (refused != nullptr) {
    result.failed = true;
    result.problem += std::string(refused) + ": " + strerror(errno);
    return result;
  }
  uid_t ruid, euid, suid;
  if (getresuid(&ruid, &euid, &suid) != 0 || ruid != uid || euid != uid || suid != uid) {
    result.failed = true;
    result.problem += "the user did not change";
    return result;
  }
  result.problem.clear();
  return result;
}

BoardUser Failure(std::string problem) {
  BoardUser result;
  result.failed = true;
  result.problem = std::move(problem);
  return result;
}

}  // namespace

BoardUser WorkAsBoardUser(std::string_view folder) {
  if (geteuid() != 0) return {};
  const std::string path = folder.empty() ? std::string(".") : std::string(folder);
  struct stat st;
  // A link that a user other than root made is that user's, wherever it leads.
  const bool users_link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid != 0;
  if (!users_link && stat(path.c_str(), &st) != 0) {
    return Failure("cannot see who owns " + path + ": " + strerror(errno));
  }
  if (st.st_uid == 0) return {};
  return BecomeUser(st.st_uid, st.st_gid);
}

BoardUser EnterAsBoardUser(std::string_view folder) {
  const std::string path = folder.empty() ? std::string(".") : std::string(folder);
  struct stat st;
  const bool link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  // A link that a user other than root made is that user's: it is followed
  // as that user, so it leads only where that user could go anyway.
  if (link && st.st_uid != 0 && geteuid() == 0) {
    if (BoardUser user = BecomeUser(st.st_uid, st.st_gid); user.failed) return user;
  }
  // The folder is opened once, and what was opened is asked for its owner
  // and entered: a name looked at and then used again could be swapped for
  // a link in between. What was no link then is not followed as one now.
  Descriptor fd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW)));
  if (!fd) return Failure("cannot open " + path + ": " + strerror(errno));
  if (fstat(fd.get(), &st) != 0)
    return Failure("cannot see who owns " + path + ": " + strerror(errno));
  if (geteuid() == 0 && st.st_uid != 0) {
    if (BoardUser user = BecomeUser(st.st_uid, st.st_gid); user.failed) return user;
  }
  if (fchdir(fd.get()) != 0) return Failure("cannot enter " + path + ": " + strerror(errno));
  return {};
}

}  // namespace quorvelt
