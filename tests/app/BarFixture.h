#pragma once
// A bar over a small fake screen, a fake clock and a player stub in a temp folder, with the
// settings dialog answered by a script.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/BarController.h"
#include "app/FakeBarParts.h"
#include "app/FakeViews.h"

namespace quorvane::test {

class BarFixture : public ::testing::Test, protected FakeBarParts {
 protected:
  BarFixture() : FakeBarParts(64, 48) { screen.Fill(0x336699); }

  void SetUp() override { CreateBar(); }

  void CreateBar() {
    bar.reset();
    view = std::make_unique<FakeMainView>();
    bar = std::make_unique<BarController>(*view, Parts());
    view->logic = bar.get();
    bar->OnWindowCreated();
  }

  // The Start command with the dialog confirmed after `edit` changed it.
  void StartWith(std::function<void(FakeSetView&)> edit = {}) {
    view->prepareDialog = [edit](FakeSetView& dialog) {
      dialog.onShow = [edit](FakeSetView& d) {
        if (edit) edit(d);
        return d.PressOk();
      };
    };
    bar->OnStart();
  }

  static constexpr HotKey CtrlF1{0xFFBE, HotKey::Control}, CtrlF2{0xFFBF, HotKey::Control},
      CtrlF3{0xFFC0, HotKey::Control};
  // A recording with the three hot keys set and every prompt on, the bar kept visible.
  void StartWithHotKeys() {
    StartWith([](FakeSetView& d) {
      d.hotKeys = {CtrlF1, CtrlF2, CtrlF3};
      d.checked[size_t(DialogOption::HideBarWhileRecording)] = false;
    });
  }

  RecorderState State() { return bar->GetRecorder().State(); }

  std::unique_ptr<FakeMainView> view;
  std::unique_ptr<BarController> bar;
};

}  // namespace quorvane::test
