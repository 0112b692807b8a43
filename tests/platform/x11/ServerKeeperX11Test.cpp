// Holds one connection to the test's X server for the whole program. An X server resets when
// its last client leaves, refusing connections meanwhile and dropping the root's picture; with
// this connection open, tests can open and close their own connections freely.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) break it

#include <X11/Xlib.h>

namespace quorvane {
namespace {

class ServerKeeper : public ::testing::Environment {
 public:
  void SetUp() override { display_ = XOpenDisplay(nullptr); }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

 private:
  Display* display_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const keeper = ::testing::AddGlobalTestEnvironment(new ServerKeeper);

}  // namespace
}  // namespace quorvane
