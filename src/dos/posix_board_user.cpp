// Who a run started as root works as: the board folder's user (POSIX).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "dos/board_user.h"
#include "dos/descriptor.h"
#include "dos/walked_names.h"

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
  // Looked at by name: every program gives "." here, the current directory,
  // which the process holds and no other user can swap (a folder given by a
  // name that may change goes to EnterAsBoardUser). A link that a user other
  // than root made is that user's, wherever it leads.
  const bool users_link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid != 0;
  if (!users_link && stat(path.c_str(), &st) != 0) {
    return Failure("cannot see who owns " + path + ": " + strerror(errno));
  }
  if (st.st_uid == 0) return {};
  return BecomeUser(st.st_uid, st.st_gid);
}

// The folder is walked a name at a time, each opened itself (a link as the
// link) and then asked, read and entered through what was opened: a name
// looked at and then used again could be swapped for another user's link in
// between, which root would then follow.
BoardUser EnterAsBoardUser(std::string_view folder, const LookedAt& looked_at) {
  const std::string path = folder.empty() ? std::string(".") : std::string(folder);
  auto failure = [&path](const char* what) {
    const int error = errno;
    return Failure(what + path + ": " + strerror(error));
  };
  std::vector<std::string> names;
  PushNames(path, &names);
  Descriptor at(open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!at) return failure("cannot open ");
  constexpr int kMostLinks = 40;  // the kernel's own limit on a path's links
  int links = 0;
  struct stat st;
  while (!names.empty()) {
    const std::string name = std::move(names.back());
    names.pop_back();
    Descriptor fd(openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return failure("cannot open ");
    if (looked_at) looked_at(name);
    if (fstat(fd.get(), &st) != 0) return failure("cannot see who owns ");
    if (S_ISDIR(st.st_mode)) {
      at = std::move(fd);
      continue;
    }
    errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    if (!S_ISLNK(st.st_mode) || ++links > kMostLinks) return failure("cannot open ");
    // A link that a user other than root made is that user's: it and all
    // after it are followed as that user, so they lead only where that user
    // could go anyway.
    if (geteuid() == 0 && st.st_uid != 0) {
      if (BoardUser user = BecomeUser(st.st_uid, st.st_gid); user.failed) return user;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t got = readlinkat(fd.get(), "", target.data(), target.size());
    if (got < 0) return failure("cannot open ");
    errno = got == 0 ? ENOENT : ENAMETOOLONG;
    if (got == 0 || static_cast<size_t>(got) == target.size()) return failure("cannot open ");
    target.resize(static_cast<size_t>(got));
    PushNames(target, &names);
    if (target[0] == '/') {
      at = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!at) return failure("cannot open ");
    }
  }
  if (fstat(at.get(), &st) != 0) return failure("cannot see who owns ");
  if (geteuid() == 0 && st.st_uid != 0) {
    if (BoardUser user = BecomeUser(st.st_uid, st.st_gid); user.failed) return user;
  }
  if (fchdir(at.get()) != 0) return failure("cannot enter ");
  return {};
}

}  // namespace quorvelt
