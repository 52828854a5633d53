// The files of a board that no output of a companion program may ever be.
#pragma once

#include <string>
#include <vector>

#include "dos/dos_files.h"

namespace quorvelt {

// The board in the current directory: the history, the configuration `config`
// and the default one, PCBSTATS.DAT beside them and the statistics file the
// configuration names, and the work file.
std::vector<std::string> BoardFiles(DosFiles& files, const std::string& config);

}  // namespace quorvelt
