/*
 * Clears the screen and prints a fixed table of help lines from the top; Run calls it before it
 * takes the board's lock or opens a configuration, so help needs neither.
 */
#include "run/help_screen.h"

#include <string_view>

namespace quorvelt {

// The switches listed here are plain text, not drawn from the parser. A switch added to or changed
// in ApplyOverrides, CutTokens or IsHelpRequest must be edited here by hand.
void ShowHelpScreen(Screen& screen) {
  // The misspellings are the program's own text, kept as sysops know it.
  static constexpr std::string_view kLines[] = {
      "If you DO NOT need to override any of the Config File Switches,",
      "Then typing QUORVELT alone without any arguements will",
      "be all that is necessary for proper execution. See the file",
      "QUORVEL.DOC for details on the QUORVELT.CFG format.",
      "",
      "Command Line switches are designed primarily for temporarily overriding",
      "a value in your QUORVELT.CFG file. /L and /D would probably be the only",
      "switches possibly used in a normal run. All other information should be",
      "Set up in your QUORVELT.CFG file.",
      "",
      "QUORVELT Command Line Switches are as Follows:",
      "/? or /HELP        - Display this screen",
      "/C=<config File>   - Name of Alternative Config file to use",
      "/D=CURRENT         - Use Today's Date, Not Day -1",
      "/L=@Xxx            - PCBoard Color Code for DOUBLE Bulletin Type",
      "/U=YES or NO       - Wether or not to update .DAT file (See DOCS)",
      "/T=Bulletin Type   - Specifies Bulletin Type (SINGLE, DOUBLE, GREENBAR)",
      "/B=<Bulletin File> - Specifies Output Bulletin Filename (and Drive/path)",
      "/S=<PcbStats File> - Specifies an Alternative PCBstats.Dat File",
      "",
      "For further information, please read the file: QUORVELT.DOC",
  };
  screen.Clear();
  // Empty entries print as blank rows, so the 21 entries fill rows 1 to 21.
  for (std::string_view line : kLines) screen.PrintLine(line);
}

}  // namespace quorvelt
