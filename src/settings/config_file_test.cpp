#include "settings/config_file.h"

#include <gtest/gtest.h>

#include "base/ascii.h"
#include "dos/testing/fake_host.h"

namespace quorvelt {
namespace {

struct Read {
  RunSettings settings;
  int16_t error;
};

Read ReadConfig(const std::string& bytes) {
  FakeHost host;
  host.AddFile("Quorvelt.cfg", bytes);
  DosFiles files(host);
  Result<DosHandle> h = files.DosOpen("Quorvelt.cfg", Access::Read, Sharing::Compatibility);
  EXPECT_TRUE(h.ok());
  std::string buffer(kLineBufferSize, ' ');
  Read r;
  r.error = ReadConfiguration(files, *h, buffer, r.settings).number();
  return r;
}

// Lines 1 to 6 as read.
std::vector<std::string> Fields(const RunSettings& s) {
  return {s.StatsFile, s.BulletinFile, s.HeadingTitle, s.FrameColor, s.TitleColor, s.RowColor};
}

TEST(ConfigFile, LinesFillTheFieldsByPosition) {
  const std::string l81(81, 'a'), l82(82, 'b'), mark = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> fields;  // lines 1 to 7
    int16_t error;
  } cases[] = {
      {"empty", "", {"", "", "", "", "", "", ""}, 0},
      {"three lines", "S\r\nB\r\nT\r\n", {"S", "B", "T", "", "", "", ""}, 0},
      {"seven lines, last without CR",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\ngreenbar",
       {"1", "2", "3", "4", "5", "6", "greenbar"},
       0},
      {"81 characters",
       "S\r\n" + l81 + "\r\nT\r\n4\r\n5\r\n6\r\n7\r\n",
       {"S", l81, "T", "4", "5", "6", "7"},
       0},
      {"82 characters shift the later fields",
       "S\r\n" + l82 + "\r\nT\r\n4\r\n5\r\n6\r\n7\r\n",
       {"S", l82, "", "T", "4", "5", "6"},
       0},
      {"trailing blanks stay", "S  \r\nB\r\n", {"S  ", "B", "", "", "", "", ""}, 0},
      {"Ctrl-Z at a line end", "S\x1a\r\nB\x1a", {"S", "B", "", "", "", "", ""}, 0},
      {"CR without LF eats the next byte", "S\rXB\r\nT\r\n", {"S", "B", "T", "", "", "", ""}, 0},
      // As saved by an editor on this host: the same seven lines.
      {"LF line ends",
       "S\nB\nT\n@X0B\n@X0E\n@X0F\ngreenbar\n",
       {"S", "B", "T", "@X0B", "@X0E", "@X0F", "greenbar"},
       0},
      {"later lines are ignored",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n" + l81 + "\r\n",
       {"1", "2", "3", "4", "5", "6", "7"},
       0},
      // A byte-order mark at the very start only is skipped; a line of 81
      // after it is still whole.
      {"byte-order mark", mark + l81 + "\r\nB\r\n", {l81, "B", "", "", "", "", ""}, 0},
      {"byte-order mark alone", mark, {"", "", "", "", "", "", ""}, 0},
      {"a mark cut short stays", "\xEF\xBBS\r\n", {"\xEF\xBBS", "", "", "", "", "", ""}, 0},
      {"a mark on line 2 stays",
       "S\r\n" + mark + "B\r\n",
       {"S", mark + "B", "", "", "", "", ""},
       0},
      {"a long line 8 stops the reading",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n" + l82 + "\r\nX\r\n",
       {"1", "2", "3", "4", "5", "6", "7"},
       83},
  };
  for (const Case& c : cases) {
    Read r = ReadConfig(c.bytes);
    EXPECT_EQ(Fields(r.settings), std::vector<std::string>(c.fields.begin(), c.fields.end() - 1))
        << c.name;
    EXPECT_EQ(r.settings.SeparatorColor, c.fields[5]) << c.name;
    EXPECT_EQ(r.settings.Style, StyleOf(UpperCasedAscii(c.fields[6]))) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
}

TEST(ConfigFile, LineSevenIsTheStyleInAnyLetterCase) {
  struct Case {
    const char* line;
    BulletinStyle style;
  } cases[] = {
      {"GREENBAR", BulletinStyle::kGreenbar}, {"greenbar", BulletinStyle::kGreenbar},
      {"Double", BulletinStyle::kDouble},     {"SINGLE", BulletinStyle::kSingle},
      {"DOUBLE ", BulletinStyle::kSingle},    {" GREENBAR", BulletinStyle::kSingle},
      {"GREEN", BulletinStyle::kSingle},      {"", BulletinStyle::kSingle},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        ReadConfig(std::string("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n") + c.line + "\r\n").settings.Style,
        c.style)
        << c.line;
  }
}

}  // namespace
}  // namespace quorvelt
