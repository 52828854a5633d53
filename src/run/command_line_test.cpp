/*
 * Checks the command tail from the host's arguments to the changed settings. The first tests cover
 * the making of a tail and the help and blank checks; the later ones feed tails straight to
 * CutTokens and pass the tokens to ApplyOverrides, without TakeCommandTail between, so their
 * switches must already be in capitals to count.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

namespace quorvelt {
namespace {

TEST(CommandLine, TakingTheTail) {
  EXPECT_EQ(TakeCommandTail("   /d=current  "), "/D=CURRENT  ");
  EXPECT_EQ(TakeCommandTail("/b=c:\\pcb\\blt\r/s=x"), "/B=C:\\PCB\\BLT");
  // The explicit length of 9 keeps the NUL and the text after it in the string; a plain literal
  // would end at the NUL, and the cut would go untested.
  EXPECT_EQ(TakeCommandTail(std::string("/t=a\0/s=x", 9)), "/T=A");
  // Bytes outside a to z, such as 0xE4, pass through unchanged.
  EXPECT_EQ(TakeCommandTail("\xe4/l=@x0f"), "\xe4/L=@X0F");
  EXPECT_TRUE(IsBlankTail(""));
  EXPECT_TRUE(IsBlankTail(std::string("  \0 ", 4)));
  // A tab is not a blank here, so such a tail goes on to be cut into tokens.
  EXPECT_FALSE(IsBlankTail(" \t"));
  for (const char* help : {"/?", "/help", "/HeLp"}) {
    EXPECT_TRUE(IsHelpRequest(TakeCommandTail(help))) << help;
  }
  // The match is exact: one trailing blank or a second switch is enough to make it an ordinary
  // tail.
  for (const char* not_help : {"/HELP ", "/? /D=CURRENT", "/? ", "HELP", "-?"}) {
    EXPECT_FALSE(IsHelpRequest(TakeCommandTail(not_help))) << not_help;
  }
}

TEST(CommandLine, HostArguments) {
  HostRequest request;
  const char* help[] = {"quorvelt", "--help"};
  EXPECT_EQ(TailFromArguments(2, help, &request), "/HELP");
  const char* h[] = {"quorvelt", "-h"};
  EXPECT_EQ(TailFromArguments(2, h, &request), "/HELP");
  const char* version[] = {"quorvelt", "--version"};
  TailFromArguments(2, version, &request);
  EXPECT_EQ(request, HostRequest::kVersion);
  // "--help" counts only when it is the sole argument. Among others it is joined into the tail
  // like any word.
  const char* several[] = {"quorvelt", "/S=PCBSTATS.DAT", "/D=CURRENT", "--help"};
  EXPECT_EQ(TailFromArguments(4, several, &request), "/S=PCBSTATS.DAT /D=CURRENT --help");
  EXPECT_EQ(request, HostRequest::kRun);
  const char* none[] = {"quorvelt"};
  EXPECT_EQ(TailFromArguments(1, none, &request), "");
}

TEST(CommandLine, TokensAndOverrides) {
  // A tail that starts with a delimiter yields an empty first token, the text before that
  // delimiter. Blanks do not split, so "T=A B" stays whole, while a "-" inside a path does.
  struct Case {
    const char* tail;
    std::vector<std::string> tokens;
    std::string config;
  } cases[] = {
      {"/D=CURRENT", {"", "D=CURRENT"}, ""},
      {"D=CURRENT", {"D=CURRENT"}, ""},
      {"-D=CURRENT", {"", "D=CURRENT"}, ""},
      {";D=CURRENT+U=NO", {"", "D=CURRENT", "U=NO"}, ""},
      {"/S=C:\\PCB\\PCBSTATS.DAT /D=CURRENT", {"", "S=C:\\PCB\\PCBSTATS.DAT", "D=CURRENT"}, ""},
      {"/B=C:\\MY-BLT\\STATS.BLT", {"", "B=C:\\MY", "BLT\\STATS.BLT"}, ""},
      {"/C=", {"", "C="}, ""},
      {"/C=  ", {"", "C="}, ""},
      {"/C=ONE.CFG /C=TWO.CFG", {"", "C=ONE.CFG", "C=TWO.CFG"}, "TWO.CFG"},
      {"//T=A", {"", "", "T=A"}, ""},
      {"/T=A B", {"", "T=A B"}, ""},
      {"/? /D=X", {"", "?", "D=X"}, ""},
      {"/D=X/Y", {"", "D=X"}, ""},  // one unread byte left over is not a token
      {" \t/D=X", {"\t", "D=X"}, ""},
      {"/A/B/C/D/E/F/G/H/I/J/K/L=@X0C",
       {"", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L=@X0C"},
       ""},
  };
  for (const Case& c : cases) {
    SwitchTokens tokens = CutTokens(c.tail);
    EXPECT_EQ(tokens.entries, c.tokens) << c.tail;
    EXPECT_EQ(tokens.config_value, c.config) << c.tail;
  }

  RunSettings s;
  s.BulletinFile = "BLT";
  s.StatsFile = "STATS";
  s.SeparatorColor = "@X0F";
  // "X=1 CURRENT" is one token with an unknown key, so it changes nothing. "B=" empties the
  // bulletin name, and the settings without a switch keep the values given above.
  ApplyOverrides(CutTokens("/T=DOUBLE /T=SINGLE /B= /X=1 CURRENT /U=NO /D=CURRENT"), s);
  EXPECT_EQ(s.Style, BulletinStyle::kSingle);
  EXPECT_EQ(s.BulletinFile, "");
  EXPECT_EQ(s.UpdateHistory, HistoryUpdate::kLeave);
  EXPECT_EQ(s.DateChoice, ReportDayChoice::kSystemDate);
  EXPECT_EQ(s.StatsFile, "STATS");
  EXPECT_EQ(s.SeparatorColor, "@X0F");
  // The same settings are used again, so what the earlier switches set is still there.
  ApplyOverrides(CutTokens("/A/B/C/D/E/F/G/H/I/J/K/L=@X0C/S=NEW"), s);
  EXPECT_EQ(s.SeparatorColor, "@X0C");  // the twelfth token still counts
  EXPECT_EQ(s.StatsFile, "NEW");
  ApplyOverrides(CutTokens("/B=X /L=Y"), s);  // values of one character
  EXPECT_EQ(s.BulletinFile, "X");
  EXPECT_EQ(s.SeparatorColor, "Y");
}

// The switches the run acts on take their exact words, the last one winning;
// a switch not given keeps what the configuration (here GREENBAR) said.
TEST(CommandLine, OverridesParsedOnce) {
  using S = BulletinStyle;
  using D = ReportDayChoice;
  using U = HistoryUpdate;
  // Unknown words do not keep the configured value: "/T=GREEN" gives kSingle, not the kGreenbar
  // set below, and "/U=NOT" gives kAppend.
  struct Case {
    const char* tail;
    S style;
    D day;
    U update;
  } cases[] = {
      {"", S::kGreenbar, D::kDayBefore, U::kAppend},
      {"/T=DOUBLE", S::kDouble, D::kDayBefore, U::kAppend},
      {"/T=SINGLE/T=DOUBLE", S::kDouble, D::kDayBefore, U::kAppend},
      {"/T=", S::kSingle, D::kDayBefore, U::kAppend},
      {"/T=GREEN", S::kSingle, D::kDayBefore, U::kAppend},
      {"/D=CURRENT", S::kGreenbar, D::kSystemDate, U::kAppend},
      {"/D=CURRENTLY", S::kGreenbar, D::kDayBefore, U::kAppend},
      {"/D=current", S::kGreenbar, D::kDayBefore, U::kAppend},
      {"/D=TODAY", S::kGreenbar, D::kDayBefore, U::kAppend},
      {"/D=CURRENT /D=", S::kGreenbar, D::kDayBefore, U::kAppend},
      {"/U=NO", S::kGreenbar, D::kDayBefore, U::kLeave},
      {"/U=NOT", S::kGreenbar, D::kDayBefore, U::kAppend},
      {"/U=NO /U=YES", S::kGreenbar, D::kDayBefore, U::kAppend},
      {"/U=YES /U=NO", S::kGreenbar, D::kDayBefore, U::kLeave},
  };
  for (const Case& c : cases) {
    // Fresh settings for each case keep one case's switches out of the next. The day and the
    // update start from their defaults.
    RunSettings s;
    s.Style = S::kGreenbar;
    // Without TakeCommandTail "/D=current" stays in small letters and so does not match.
    ApplyOverrides(CutTokens(c.tail), s);
    EXPECT_EQ(s.Style, c.style) << c.tail;
    EXPECT_EQ(s.DateChoice, c.day) << c.tail;
    EXPECT_EQ(s.UpdateHistory, c.update) << c.tail;
  }
}

}  // namespace
}  // namespace quorvelt
