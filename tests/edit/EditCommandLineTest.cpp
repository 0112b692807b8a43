// The editor's command line: what each form asks for, and the forms refused before any file is
// opened.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "edit/EditCommandLine.h"

namespace quorvane {
namespace {

// Splits plain command lines at white space and hands the words to EditCommandLine::Parse, then
// checks the mode, the filled request or the error text that comes back. There is no quoting, so a
// test line cannot carry an argument that is empty or has a space in it. The file names in the
// lines are mere words and need not exist. Accepted forms are checked field by field, refused ones
// by a fragment of their message.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(EditCommandLine, FormsAndWhatTheyAsk) {
  EditCommandLine c = EditCommandLine::Parse(Words("cut --from 1:12 --to 0:02:40.5 in.exe out.exe"));
  ASSERT_EQ(c.mode, EditCommandLine::Mode::Edit) << c.error;
  EXPECT_EQ(c.request.kind, EditKind::Cut);
  // Times become milliseconds: 1:12 is 60 + 12 = 72 s, and 0:02:40.5 is 160.5 s.
  EXPECT_EQ(c.request.fromMs, 72000);
  EXPECT_EQ(c.request.toMs, 160500);
  EXPECT_EQ(c.request.input, "in.exe");
  EXPECT_EQ(c.request.output, "out.exe");

  c = EditCommandLine::Parse(Words("squeeze --idle 2.5 --drop-sound a b"));
  ASSERT_EQ(c.mode, EditCommandLine::Mode::Edit) << c.error;
  EXPECT_EQ(c.request.idleMs, 2500);
  EXPECT_TRUE(c.request.dropSound);

  // A repeated --area adds to the list in the order given, and --stub behind the two file names is
  // still read as an option.
  c = EditCommandLine::Parse(Words("redact --area 1,2,30,40 --area 0,0,5,5 --fill pixelate --from 3 a b --stub s"));
  ASSERT_EQ(c.mode, EditCommandLine::Mode::Edit) << c.error;
  ASSERT_EQ(c.request.areas.size(), 2u);
  EXPECT_EQ(c.request.areas[0].X, 1);
  EXPECT_EQ(c.request.areas[0].H, 40);
  EXPECT_EQ(c.request.fill, AreaFill::Pixelate);
  EXPECT_EQ(c.request.stubPath, "s");

  // Without an edit word the drop alone is work enough, so the kind stays None.
  c = EditCommandLine::Parse(Words("--drop-pointer a b"));
  ASSERT_EQ(c.mode, EditCommandLine::Mode::Edit) << c.error;
  EXPECT_EQ(c.request.kind, EditKind::None);
  EXPECT_TRUE(c.request.dropPointer);

  // Help wins over the missing times and file names.
  EXPECT_EQ(EditCommandLine::Parse(Words("cut --help")).mode, EditCommandLine::Mode::Help);
}

TEST(EditCommandLine, Refused) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"cut a b", "cut needs --from or --to"},
      {"cut --from 5 --to 4 a b", "--from must lie before --to"},
      {"cut --from x a b", "not a time"},
      {"cut --from 1 --idle 2 a b", "cut takes --from and --to only"},
      {"squeeze a b", "squeeze needs --idle"},
      {"squeeze --idle 0 a b", "more than 0 seconds"},
      {"redact a b", "redact needs --area"},
      {"redact --area 1,2,3 a b", "not X,Y,W,H"},
      {"redact --area 1,2,3,4 --fill blur a b", "black or pixelate"},
      {"a b", "nothing to do"},
      {"--from 1 a b", "say which edit"},
      {"cut --from 1 a", "IN and OUT"},
      {"cut --from 1 a b c", "IN and OUT"},
      {"cut --to", "--to needs a value"},
      {"cut --from 1 --bogus a b", "unknown option --bogus"},
  };
  for (const auto& c : cases) {
    const EditCommandLine p = EditCommandLine::Parse(Words(c.line));
    EXPECT_EQ(p.mode, EditCommandLine::Mode::Usage) << c.line;
    // A fragment is enough, so the wording around it may change without breaking the table.
    EXPECT_NE(p.error.find(c.says), std::string::npos) << c.line << ": " << p.error;
  }
}

}  // namespace
}  // namespace quorvane
