#pragma once
// The portable stub's tests: where the stub and the Debian 11 root are, and recordings that
// carry the stub.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "format/RecordingBuilder.h"
#include "player/PlayerProcess.h"

namespace quorvane::testing {

inline const std::string Stub = QUORVANE_PORTABLE_STUB;
inline const std::string Root = QUORVANE_PORTABLE_ROOT;
inline const std::string InRoot = QUORVANE_RUN_IN_DEBIAN11;

// The stub is made by scripts/build.sh; without it there is nothing to test.
inline void RequireStub() {
  ASSERT_TRUE(std::filesystem::exists(Stub)) << Stub << " is missing: run scripts/build-portable-stub.sh";
  ASSERT_TRUE(std::filesystem::exists(Root + "/.quorvane-stamp"))
      << Root << " is missing: run scripts/build-portable-stub.sh";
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
