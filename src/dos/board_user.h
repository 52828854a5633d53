// A run started as root in a board's folder that another user owns does its
// file work as that user: links planted among the board's files then reach
// only what that user could reach anyway, and the files the run makes (the
// history, the work file, a first bulletin) belong to the board's user.
#pragma once

#include <functional>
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
// while the program runs (the board maker's): the path is walked a name at a
// time, each opened once and then asked and used through what was opened; a
// link is read through the link itself, and followed as root only when root
// made it, otherwise as the user who did (who then works on as that user).
// The folder's owner comes from what was opened, and it becomes the current
// directory, so every name the caller then gives relative to it stays in the
// folder that was checked. `looked_at` is called with each name on the way
// once it has been looked at and before it is used: where a test stands in
// for another user who changes a folder meanwhile.
using LookedAt = std::function<void(const std::string& name)>;
BoardUser EnterAsBoardUser(std::string_view folder, const LookedAt& looked_at = {});

}  // namespace quorvelt
