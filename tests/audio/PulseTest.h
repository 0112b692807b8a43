#pragma once
// Base of the tests that record from a private PulseAudio server: one server per test process,
// started at the first test that needs it. A server that does not start fails each test (an
// exception in a suite's set-up would only mark them skipped).
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/PulseServer.h"

namespace quorvane::test {

template <class Base = ::testing::Test>
class PulseTest : public Base {
 protected:
  void SetUp() override {
    if (!server && startError.empty()) {
      try {
        server = std::make_unique<PulseServer>();
        server->Export();
      } catch (const std::exception& e) {
        startError = e.what();
      }
    }
    ASSERT_TRUE(server) << startError;
  }
  static void TearDownTestSuite() { server.reset(); }
  static std::string ServerLog() { return server ? server->Log() : startError; }

  static inline std::unique_ptr<PulseServer> server;
  static inline std::string startError;
};

}  // namespace quorvane::test
