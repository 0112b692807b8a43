/*
 * Turns the argument list into one PlayerCommand value. The first argument picks the mode; when it
 * names none of the special ones, the list is read as options followed by a FILE to play.
 * Arguments that do not fit leave through Fail, which starts from a fresh command, so nothing
 * parsed so far reaches the caller. `carriesRecording` lets FILE be left out everywhere but in
 * --restub.
 */
#include "player/PlayerCommand.h"

#include <charconv>

namespace quorvane {

namespace {
// The whole text must be a number from 0 up: "12x" stops before the end, an empty text or one
// beyond int64_t gives an error code, and "-5" parses but fails the last test, with `v` already
// overwritten.
bool ToNumber(const std::string& s, int64_t& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && v >= 0;
}

PlayerCommand Fail(const std::string& why) {
  PlayerCommand c;
  c.mode = PlayerCommand::Mode::Usage;
  c.error = why;
  return c;
}
}  // namespace

const char* PlayerCommand::UsageText() {
  return "usage: quorvane-play [--paused] [--start MS] FILE\n"
         "       quorvane-play --info FILE\n"
         "       quorvane-play --png N FILE OUT.png\n"
         "       quorvane-play --restub STUB IN OUT\n"
         "Plays a Quorvane recording. Keys: Space pause, Left/Right 5 s back/on, Home restart,\n"
         "S frame number in the title, Escape or Q quit. A recording runs as this program itself\n"
         "and then plays without FILE. --restub writes OUT: the recording in IN behind the player\n"
         "STUB (e.g. a Windows player, to send a recording to a Windows desktop); IN stays as it is.\n";
}

PlayerCommand PlayerCommand::Parse(const std::vector<std::string>& args, bool carriesRecording) {
  PlayerCommand c;
  const size_t n = args.size();
  if (n >= 1 && (args[0] == "--help" || args[0] == "-h")) {
    c.mode = Mode::Help;
    return c;
  }
  if (n >= 1 && args[0] == "--info") {
    c.mode = Mode::Info;
    if (n == 2)
      c.file = args[1];
    else if (!(n == 1 && carriesRecording))
      return Fail("--info takes one FILE");
    return c;
  }
  if (n >= 1 && args[0] == "--png") {
    c.mode = Mode::Png;
    if (n == 4)
      c.file = args[2], c.out = args[3];
    else if (n == 3 && carriesRecording)
      c.out = args[2];
    else
      return Fail("--png takes a frame number, FILE and OUT.png");
    if (!ToNumber(args[1], c.frame)) return Fail("not a frame number: " + args[1]);
    return c;
  }
  if (n >= 1 && args[0] == "--restub") {
    if (n != 4) return Fail("--restub takes STUB, IN and OUT");
    c.mode = Mode::Restub;
    c.stub = args[1], c.file = args[2], c.out = args[3];
    return c;
  }
  c.mode = Mode::Play;
  size_t i = 0;
  // Options count only before FILE: the first argument without a leading "--" ends the loop, so
  // "FILE --paused" leaves two arguments and is refused below.
  for (; i < n && args[i].rfind("--", 0) == 0; ++i) {
    if (args[i] == "--paused") {
      c.paused = true;
    } else if (args[i] == "--start" && i + 1 < n) {
      if (!ToNumber(args[++i], c.startMs)) return Fail("not a time in milliseconds: " + args[i]);
    } else {
      return Fail("unknown option " + args[i]);
    }
  }
  if (i + 1 == n)
    c.file = args[i];
  else if (i + 1 < n)
    return Fail("one FILE at a time");
  else if (!carriesRecording)
    return Fail(n == 0 ? "" : "no FILE given");
  return c;
}

}  // namespace quorvane
