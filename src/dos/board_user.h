// A run started as root in a board's folder that another user owns does its
// file work as that user: links planted among the board's files then reach
// only what that user could reach anyway, and the files the run makes (the
// history, the work file, a first bulletin) belong to the board's user.
#pragma once

#include <string>
#include <string_view>

namespace quorvelt {

struct [[nodiscard]] BoardUser {
  bool failed = false;
  std::string problem;  // on failure: who the run meant to become, and what refused it
};

// When the process runs as root and `folder` belongs to another user, takes
// on that user's groups (supplementary and primary) and then the user, for
// the rest of the process; otherwise changes nothing. A folder whose owner
// has no account gives its own group and no others; a symbolic link that a
// user other than root made counts as that user's folder. Must come before
// any of the board's files is opened.
BoardUser WorkAsBoardUser(std::string_view folder);

// As WorkAsBoardUser, for a folder named by a path that others may change
// while the program runs (the board maker's): the folder is opened once, its
// owner taken from what was opened, and it becomes the current directory,
// so every name the caller then gives relative to it stays in the folder
// that was checked. A name that was no link when looked at is refused if it
// has become one.
BoardUser EnterAsBoardUser(std::string_view folder);

}  // namespace quorvelt
