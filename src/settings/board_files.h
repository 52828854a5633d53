// The files of a board that no output of a companion program may ever be.
#pragma once

#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "settings/run_settings.h"

namespace quorvelt {

// The board in the current directory: the history, the configuration `config`
// and the default one, PCBSTATS.DAT beside them and the statistics file the
// configuration names, and the work file. With an `output`, also those names
// in the output's own folder: a file named as a board's file is some board's
// file, whichever board it is (one run from outside its folder, say).
std::vector<std::string> BoardFiles(DosFiles& files, const std::string& config,
                                    const std::string& output = {});

// The files a run with `settings` reads or keeps, and the board's file names
// in its bulletin's folder (another board's), which its bulletin must never
// be: whatever name it goes by, it is replaced whole.
std::vector<std::string> RunFiles(const RunSettings& settings);

// The board's file names in the folder `name` lies in, as `name` spells it
// ("BLT\X.BLT" gives "BLT\Quorvelt.Dat" and the others); none where `name`
// names no folder.
std::vector<std::string> BoardFilesBeside(const std::string& name);

}  // namespace quorvelt
