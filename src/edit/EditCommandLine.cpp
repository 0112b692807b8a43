/*
 * Turns the argument list into an EditRequest or a reason for refusing it. Parse first looks for
 * the edit's name, then walks the options and file names, and last checks that the options given
 * suit the edit. The mode stays Usage until those checks have passed, so a half-read request is
 * not marked as an edit. Whether the files exist or the areas fit the picture is not looked at
 * here.
 */
#include "edit/EditCommandLine.h"

#include <cctype>
#include <cstdlib>

#include "util/TimeArgument.h"

namespace quorvane {

namespace {

// "X,Y,W,H", four whole numbers.
bool ParseArea(const std::string& text, EditArea& area) {
  int32_t v[4];
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth number runs to the end of the text, so a fifth one leaves a comma in it and fails
    // the digit check: "1,2,3,4,5" ends in "4,5".
    const size_t end = i < 3 ? text.find(',', at) : text.size();
    // Six digits at most keep each value to 999999, so strtol cannot overflow and X + W stays far
    // inside int32_t.
    if (end == std::string::npos || end == at || end - at > 6) return false;
    for (size_t k = at; k < end; ++k)
      if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    v[i] = static_cast<int32_t>(std::strtol(text.substr(at, end - at).c_str(), nullptr, 10));
    at = end + 1;
  }
  area = EditArea{v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace

// Returns a string literal, so the caller has nothing to free. Parse shares no table with this
// text: a new option must be added in both.
const char* EditCommandLine::UsageText() {
  return "usage: quorvane-edit [cut|squeeze|redact] [options] IN OUT\n"
         "Writes OUT, a new self-playing recording edited from IN (IN is only read). Nothing the\n"
         "edit does not reach is re-encoded: frame records are copied byte for byte.\n"
         "\n"
         "  cut --from TIME --to TIME      keep only that span (either end may be left out)\n"
         "  squeeze --idle SECONDS         shorten every stretch without a change of the picture,\n"
         "                                 a click or sound to SECONDS; prints what was removed\n"
         "  redact --area X,Y,W,H [--area ...] [--from TIME] [--to TIME] [--fill black|pixelate]\n"
         "                                 cover the areas (in pixels) in every frame of the span\n"
         "                                 (default: the whole recording); the pointer is not drawn\n"
         "                                 near them meanwhile\n"
         "  --drop-sound                   leave the sound out\n"
         "  --drop-pointer                 leave the pointer and the click rings out\n"
         "      the drops go with any edit, or alone: quorvane-edit --drop-sound IN OUT\n"
         "  --stub PATH                    give OUT this player stub as its head (default: IN's)\n"
         "  --force                        replace an existing OUT\n"
         "  --help                         this text\n"
         "TIME is seconds or [hh:]mm:ss (\"90\", \"1:30\", \"0:01:30.5\").\n"
         "A recording cut short is edited up to its last whole frame; a damaged one is refused.\n";
}

EditCommandLine EditCommandLine::Parse(const std::vector<std::string>& args) {
  EditCommandLine c;
  EditRequest& r = c.request;
  // Returns a copy of the result so far; the request in it may be partly filled and counts for
  // nothing in Mode::Usage.
  auto fail = [&](const std::string& why) {
    c.mode = Mode::Usage;
    c.error = why;
    return c;
  };
  std::vector<std::string> files;
  // These record that an option was given, which the request alone cannot show: "--from 0" and
  // "--fill black" store the same values as the defaults.
  bool from = false, to = false, idle = false, fill = false;
  size_t i = 0;
  if (!args.empty()) {
    // The edit's name counts only as the first argument. Anywhere later it is taken as a file
    // name, so "--force cut IN OUT" fails with three files.
    if (args[0] == "cut") r.kind = EditKind::Cut, i = 1;
    if (args[0] == "squeeze") r.kind = EditKind::Squeeze, i = 1;
    if (args[0] == "redact") r.kind = EditKind::Redact, i = 1;
  }
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns at once, before the file count and the option checks, so "cut --help" works without
    // IN and OUT.
    if (a == "--help" || a == "-h") {
      c.mode = Mode::Help;
      return c;
    }
    if (a == "--drop-sound") {
      r.dropSound = true;
      continue;
    }
    if (a == "--drop-pointer") {
      r.dropPointer = true;
      continue;
    }
    if (a == "--force") {
      r.force = true;
      continue;
    }
    const bool takesValue =
        a == "--from" || a == "--to" || a == "--idle" || a == "--area" || a == "--fill" || a == "--stub";
    if (takesValue) {
      if (i + 1 >= args.size()) return fail(a + " needs a value");
      // The next argument is taken whatever it looks like, even with a leading dash. A repeated
      // option overwrites the earlier value, except --area, which adds one more area.
      const std::string& v = args[++i];
      if (a == "--from" || a == "--to") {
        const int64_t ms = TimeArgument::ParseMs(v);
        if (ms < 0) return fail(a + ": not a time (seconds or [hh:]mm:ss): " + v);
        (a == "--from" ? r.fromMs : r.toMs) = ms;
        (a == "--from" ? from : to) = true;
      } else if (a == "--idle") {
        const int64_t ms = TimeArgument::ParseMs(v);
        if (ms <= 0) return fail("--idle: not a time of more than 0 seconds: " + v);
        r.idleMs = ms;
        idle = true;
      } else if (a == "--area") {
        EditArea area;
        if (!ParseArea(v, area)) return fail("--area: not X,Y,W,H in pixels: " + v);
        r.areas.push_back(area);
      } else if (a == "--fill") {
        if (v != "black" && v != "pixelate") return fail("--fill: black or pixelate, not " + v);
        r.fill = v == "black" ? AreaFill::Black : AreaFill::Pixelate;
        fill = true;
      } else {
        r.stubPath = v;
      }
      continue;
    }
    // A lone "-" passes as a file name.
    if (a.size() > 1 && a[0] == '-') return fail("unknown option " + a);
    files.push_back(a);
  }
  if (files.size() != 2) return fail("IN and OUT are needed, and nothing else");
  r.input = files[0];
  r.output = files[1];
  switch (r.kind) {
    case EditKind::Cut:
      if (!from && !to) return fail("cut needs --from or --to");
      if (idle || !r.areas.empty() || fill) return fail("cut takes --from and --to only");
      break;
    case EditKind::Squeeze:
      if (!idle) return fail("squeeze needs --idle SECONDS");
      if (from || to || !r.areas.empty() || fill) return fail("squeeze takes --idle only");
      break;
    case EditKind::Redact:
      if (r.areas.empty()) return fail("redact needs --area X,Y,W,H");
      // A span and a fill both go with redact, so --idle is the only option left to refuse.
      if (idle) return fail("redact does not take --idle");
      break;
    case EditKind::None:
      if (from || to || idle || !r.areas.empty() || fill)
        return fail("say which edit: cut, squeeze or redact (before the options)");
      if (!r.dropSound && !r.dropPointer) return fail("nothing to do: give an edit or a drop");
      break;
  }
  // A toMs of -1 means the end and skips this check. Equal times are refused too: "--from 1:30
  // --to 90" is 90000 ms at both ends, an empty span.
  if (r.toMs >= 0 && r.toMs <= r.fromMs) return fail("--from must lie before --to");
  c.mode = Mode::Edit;
  return c;
}

}  // namespace quorvane
