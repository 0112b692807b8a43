#pragma once
// The portable stub's tests: where the stub and the Debian 11 root are, and recordings that
// carry the stub.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "format/RecordingBuilder.h"
#include "player/PlayerProcess.h"

namespace quorvane::testing {

inline const std::string Stub = QUORVANE_PORTABLE_STUB;
inline const std::string Root = QUORVANE_PORTABLE_ROOT;
inline const std::string InRoot = QUORVANE_RUN_IN_DEBIAN11;

// The stub is made only where asked for (scripts/test.sh, or `cmake --build build --target
// portable_stub` as root); without it each test is skipped with the reason:
//   if (const auto missing = MissingStub()) GTEST_SKIP() << *missing;
inline std::optional<std::string> MissingStub() {
  if (!std::filesystem::exists(Stub)) return Stub + " was not built (cmake --build build --target portable_stub)";
  if (!std::filesystem::exists(Root + "/.quorvane-stamp"))
    return Root + " is missing (cmake --build build --target portable_stub)";
  return std::nullopt;
}

// A recording that carries the portable stub, written executable to `path`.
inline void WriteRecording(RecordingBuilder& rec, const std::string& path, int32_t durationMs) {
  rec.stub = testing::ReadFile(Stub);
  testing::WriteFile(path, rec.Finished(durationMs));
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The command line that runs `args` inside the Debian 11 root.
inline std::string InDebian11(const std::string& args) { return Quote(InRoot) + " " + Quote(Root) + " " + args; }

}  // namespace quorvane::testing
