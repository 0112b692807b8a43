// The exporter's logic that needs no FFmpeg: its command line, the constant-rate timing of the
// clip, the names of a picture sequence and the progress line.
#include <gtest/gtest.h>

#include <sstream>

#include "export/ExportCommand.h"
#include "export/FrameNamePattern.h"
#include "export/FrameTiming.h"
#include "export/HtmlPageWriter.h"
#include "export/ProgressLine.h"
#include "export/YuvConverter.h"

namespace quorvane {
namespace {

// Lets a test write the arguments as a braced list; the list becomes the vector that
// ExportCommand::Parse takes.
ExportCommand Parse(std::initializer_list<std::string> args) { return ExportCommand::Parse(args); }

// The times are turned into milliseconds: 1:02.5 is 62.5 s, or 62500, and a bare 90 is 90 seconds.
// The extension is matched without regard to case, so Out.MP4 is still an MP4.
TEST(ExportCommand, TakesEveryOptionAndPicksTheFormatByExtension) {
  const ExportCommand c = Parse({"--from", "1:02.5", "--to", "90", "--fps", "12.5", "--scale", "640", "--crf", "18",
                                 "--no-pointer", "--no-clicks", "--no-audio", "--force", "rec.exe", "Out.MP4"});
  ASSERT_EQ(c.mode, ExportCommand::Mode::Export) << c.error;
  EXPECT_EQ(c.fromMs, 62500);
  EXPECT_EQ(c.toMs, 90000);
  EXPECT_DOUBLE_EQ(c.fps, 12.5);
  EXPECT_EQ(c.scaleWidth, 640);
  EXPECT_EQ(c.Crf(), 18);
  EXPECT_FALSE(c.pointer || c.clicks || c.audio);
  EXPECT_TRUE(c.force);
  EXPECT_EQ(c.format, ExportFormat::Mp4);

  // Without --crf the value depends on the format: 32 for WebM and 20 for the others.
  const struct {
    const char* name;
    ExportFormat format;
    int32_t crf;
  } formats[] = {{"a.mp4", ExportFormat::Mp4, 20},          {"a.webm", ExportFormat::WebM, 32},
                 {"a.gif", ExportFormat::Gif, 20},          {"f-%05d.png", ExportFormat::PngSequence, 20},
                 {"Demo.HTML", ExportFormat::HtmlPage, 20}, {"demo.htm", ExportFormat::HtmlPage, 20}};
  for (const auto& f : formats) {
    const ExportCommand d = Parse({"rec.exe", f.name});
    ASSERT_EQ(d.mode, ExportCommand::Mode::Export) << f.name << ": " << d.error;
    EXPECT_EQ(d.format, f.format) << f.name;
    EXPECT_EQ(d.Crf(), f.crf) << f.name;
    // An end of -1 stands for the end of the recording and a rate of 0 for the recording's own
    // pace; FrameTiming takes the same two values with the same meaning.
    EXPECT_TRUE(d.pointer && d.clicks && d.audio && !d.force && d.fromMs == 0 && d.toMs == -1 && d.fps == 0);
  }
}

// A refused command line comes back as Usage mode with the reason in `error`; nothing is thrown.
// Only a part of the message is compared, so the words around it may change, but each reason has
// to name what was wrong.
TEST(ExportCommand, RefusesWhatItCannotDoWithAReason) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"rec.exe"}, "a recording and an output"},
      {{"rec.exe", "a.mp4", "b.mp4"}, "too many"},
      {{"rec.exe", "a.avi"}, ".mp4, .webm, .gif, .png or .html"},
      {{"rec.exe", "a.png"}, "needs one %d"},
      {{"rec.exe", "a-%d-%d.png"}, "needs one %d"},
      {{"rec.exe", "a-%s.png"}, "neither"},
      {{"--from", "x", "rec.exe", "a.mp4"}, "not a time"},
      {{"--from", "1:75", "rec.exe", "a.mp4"}, "not a time"},
      {{"--from", "5", "--to", "4", "rec.exe", "a.mp4"}, "after --from"},
      {{"--fps", "0", "rec.exe", "a.mp4"}, "--fps"},
      {{"--fps", "60", "rec.exe", "a.gif"}, "at most 50"},
      {{"--scale", "-3", "rec.exe", "a.mp4"}, "--scale"},
      {{"--crf", "52", "rec.exe", "a.mp4"}, "0 to 51"},
      {{"--crf"}, "needs a number"},
      {{"--loud", "rec.exe", "a.mp4"}, "unknown option --loud"},
      {{"--from", "1", "rec.exe", "a.html"}, "holds the whole recording"},
      {{"--no-audio", "rec.exe", "a.html"}, "holds the whole recording"},
  };
  for (const auto& c : cases) {
    const ExportCommand d = ExportCommand::Parse(c.args);
    EXPECT_EQ(d.mode, ExportCommand::Mode::Usage) << c.reason;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
  }
  // Help is accepted alone, although a recording and an output are otherwise required.
  EXPECT_EQ(Parse({"--help"}).mode, ExportCommand::Mode::Help);
}

// Fields are read from the right as seconds, minutes and hours: 01:02:03.5 is 3600 + 120 + 3.5 s,
// so 3723500 ms. After a colon the seconds must stay below 60, while a lone 90 is fine. Valid
// times are not negative, which leaves -1 free to report text that is not a time.
TEST(ExportCommand, ReadsTimes) {
  const struct {
    const char* text;
    int64_t ms;
  } cases[] = {{"0", 0},      {"2.25", 2250}, {"90", 90000},      {"1:30", 90000}, {"01:02:03.5", 3723500},
               {"1:60", -1},  {"", -1},       {"-1", -1},         {"1:2:3:4", -1}, {"1.", -1},
               {"1:02:", -1}, {"a", -1},      {"0:59.999", 59999}};
  for (const auto& c : cases) EXPECT_EQ(ExportCommand::ParseTimeMs(c.text), c.ms) << c.text;
}

TEST(FrameTiming, RepeatsOrDropsFramesToAConstantRate) {
  const PlaybackSchedule tenFps(10, 100.0);  // 1 s
  // Output frame k shows the source frame on screen at from + k / fps. Doubled from 700 ms, the
  // steps are 50 ms, so 700 and 750 both show frame 7. In the range 250 to 550 the times 250, 350
  // and 450 give frames 2, 3 and 4. A pace of 100.25 ms is about 9.975 frames a second, kept as
  // the fraction 399/40.
  const struct {
    const char* name;
    PlaybackSchedule schedule;
    int64_t from, to;
    double fps;
    int32_t num, den;
    std::vector<size_t> sources;
  } cases[] = {
      {"own pace", tenFps, 0, -1, 0, 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"halved", tenFps, 0, -1, 5, 5, 1, {0, 2, 4, 6, 8}},
      {"doubled, from 0.7 s", tenFps, 700, -1, 20, 20, 1, {7, 7, 8, 8, 9, 9}},
      {"a range", tenFps, 250, 550, 0, 10, 1, {2, 3, 4}},
      {"past the end is cut", tenFps, 800, 5000, 0, 10, 1, {8, 9}},
      {"an uneven pace", PlaybackSchedule(3, 1000.0 / 6), 0, -1, 0, 6, 1, {0, 1, 2}},
      {"a fractional rate", PlaybackSchedule(4, 100.25), 0, -1, 0, 399, 40, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameTiming t(c.schedule, c.from, c.to, c.fps);
    EXPECT_EQ(t.RateNum(), c.num);
    EXPECT_EQ(t.RateDen(), c.den);
    std::vector<size_t> sources;
    for (size_t k = 0; k < t.OutputFrames(); ++k) sources.push_back(t.SourceFrame(k));
    EXPECT_EQ(sources, c.sources);
    // The clip's length is kept within half a frame.
    EXPECT_NEAR(static_cast<double>(t.OutputFrames()) * 1000.0 / t.Fps(), static_cast<double>(t.DurationMs()),
                500.0 / t.Fps() + 1);
  }
  // The clip ends at 1000 ms, so starting there leaves nothing to show; a schedule without frames
  // is refused in the same way.
  EXPECT_THROW(FrameTiming(tenFps, 1000, -1, 0), std::invalid_argument);
  EXPECT_THROW(FrameTiming(PlaybackSchedule(0, 100.0), 0, -1, 0), std::invalid_argument);
}

TEST(FrameNamePattern, NumbersPicturesFromOne) {
  EXPECT_EQ(FrameNamePattern::Name("f%d.png", 1), "f1.png");
  EXPECT_EQ(FrameNamePattern::Name("dir/f-%05d.png", 42), "dir/f-00042.png");
  // A doubled percent sign is a literal one and does not count as the number's place.
  EXPECT_EQ(FrameNamePattern::Name("100%%-%d.png", 7), "100%-7.png");
  std::string why;
  EXPECT_TRUE(FrameNamePattern::Valid("a%03d.png", why));
  // A zero flag needs a width after it, as in %03d. In the next name the %% uses up both signs and
  // leaves a plain d, so there is no place for a number.
  EXPECT_FALSE(FrameNamePattern::Valid("a%0d.png", why));
  EXPECT_FALSE(FrameNamePattern::Valid("a%%d.png", why));
}

TEST(ProgressLine, SaysPercentFramesSpeedAndTimeLeft) {
  // With no time elapsed there is no speed to work out, so neither speed nor time left appears;
  // the note goes in brackets at the end.
  EXPECT_EQ(ProgressLine::Text(0, 600, 0, 60000, "encoding"), "  0%  frame 0/600  (encoding)");
  // 300 frames of a 60 s clip in 2 s: 30 s of clip in 2 s, 2 s to go.
  EXPECT_EQ(ProgressLine::Text(300, 600, 2000, 60000, ""), " 50%  frame 300/600  15.0x  0:02 left");
  std::ostringstream plain;
  ProgressLine log(plain, false, 10, 1000);
  // Eleven updates within one second, yet only the first and the final state may reach a log.
  for (int i = 0; i <= 10; ++i) log.Update(i, i * 100, "");
  log.Finish();
  // Off a terminal: the first line, then one at the end, each a line of its own.
  EXPECT_EQ(plain.str(),
            ProgressLine::Text(0, 10, 0, 1000, "") + "\n" + ProgressLine::Text(10, 10, 1000, 1000, "") + "\n");
  std::ostringstream tty;
  ProgressLine live(tty, true, 10, 1000);
  live.Update(5, 300, "");
  live.Update(10, 600, "");
  live.Finish();
  const std::string drawn = tty.str();
  EXPECT_EQ(drawn.front(), '\r');
  EXPECT_EQ(drawn.back(), '\n');
  // Each update begins with a carriage return and overwrites the line before it. Finish adds the
  // newline, so that later output starts on a line of its own.
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\r'), 2);  // redrawn in place, not line by line
}

// Luma runs from 16 to 235, and chroma is centred on 128, which is what black and white give. For
// red, luma is 16 + 219 * 0.2126 = 62.6, stored as 63, and v reaches its upper limit of 240.
TEST(YuvConverter, GivesStudioRangeBt709AndOnlyTouchesTheRowsAsked) {
  // Two by two pictures of one colour each: luma, then the chroma of the pair.
  const struct {
    uint32_t rgb;
    uint8_t y, u, v;
  } colours[] = {{0x000000, 16, 128, 128},
                 {0xFFFFFF, 235, 128, 128},
                 {0xFF0000, 63, 102, 240},
                 {0x00FF00, 173, 42, 26},
                 {0x0000FF, 32, 240, 118}};
  for (const auto& c : colours) {
    const uint32_t picture[4] = {c.rgb, c.rgb, c.rgb, c.rgb};
    uint8_t y[4] = {}, u = 0, v = 0;
    YuvConverter::Convert(picture, 2, 2, 2, 0, 2, {y, &u, &v, 2, 1, 1});
    EXPECT_EQ(y[0], c.y) << std::hex << c.rgb;
    EXPECT_EQ(y[3], c.y) << std::hex << c.rgb;
    EXPECT_EQ(u, c.u) << std::hex << c.rgb;
    EXPECT_EQ(v, c.v) << std::hex << c.rgb;
  }
  // Rows 3 to 4 asked: the pair 2-3 and the pair 4-5 are converted, nothing else.
  const std::vector<uint32_t> white(2 * 8, 0xFFFFFF);
  // One chroma sample serves two rows, so a range that cuts through pairs is widened to whole
  // ones: 3 to 5 (end not included) becomes 2 to 6. The planes start as zeros, which white never
  // produces, so a row that was not converted stays visible as 0.
  std::vector<uint8_t> y(2 * 8, 0), u(8 / 2, 0), v(8 / 2, 0);
  YuvConverter::Convert(white.data(), 2, 2, 8, 3, 5, {y.data(), u.data(), v.data(), 2, 1, 1});
  EXPECT_EQ(y, (std::vector<uint8_t>{0, 0, 0, 0, 235, 235, 235, 235, 235, 235, 235, 235, 0, 0, 0, 0}));
  EXPECT_EQ(u, (std::vector<uint8_t>{0, 128, 128, 0}));
}

// The player's script goes into the page inside <script>: no end tag of any case may close it early.
TEST(HtmlPageWriter, KeepsTheScriptFromEndingItsElement) {
  // In a JavaScript string <\/ means the same as </, so the escape leaves the value as it was
  // while the HTML parser no longer sees an end tag. Only </script in any case is changed: in `a
  // </b` the slash is code outside a string, where a backslash would break the script. The last
  // two rows hold beginnings of a tag cut short, which must pass through unchanged.
  const struct {
    const char* script;
    const char* safe;
  } cases[] = {
      {"a = '</script>';", "a = '<\\/script>';"},
      {"a = '</SCRIPT>'", "a = '<\\/SCRIPT>'"},
      {"a = '</ScRipt >' + '</scrip'", "a = '<\\/ScRipt >' + '</scrip'"},
      {"if (a </b) x = '</div>'", "if (a </b) x = '</div>'"},
      {"</", "</"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlPageWriter::ScriptText(c.script), c.safe) << c.script;
}

}  // namespace
}  // namespace quorvane
