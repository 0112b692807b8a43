#pragma once
// A bar over a small fake screen, a fake clock and a player stub in a temp folder, with the
// settings dialog answered by a script.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FakeBarParts.h"
#include "FakeViews.h"
#include "ui/UntMain.h"

namespace quorvane::test {

class BarFixture : public ::testing::Test, protected FakeBarParts {
 protected:
  BarFixture() : FakeBarParts(64, 48) { screen.Fill(0x336699); }

  void SetUp() override { CreateBar(); }

  void CreateBar() {
    bar.reset();
    view = std::make_unique<FakeMainView>();
    bar = std::make_unique<TFrmMain>(*view, Parts());
    view->logic = bar.get();
    bar->FormCreate();
  }

  // The Start command with the dialog confirmed after `edit` changed it.
  void StartWith(std::function<void(FakeSetView&)> edit = {}) {
    view->prepareDialog = [edit](FakeSetView& dialog) {
      dialog.onShow = [edit](FakeSetView& d) {
        if (edit) edit(d);
        return d.PressOk();
      };
    };
    bar->SpeedButton1Click();
  }

  // A recording with the three hotkeys set and every prompt on, the bar kept visible.
  void StartWithHotKeys() {
    StartWith([](FakeSetView& d) {
      d.hotKeys = {0x4000 | 0x70, 0x4000 | 0x71, 0x4000 | 0x72};  // Ctrl+F1, F2, F3
      d.checked[size_t(SetCheckBox::CheckBox2)] = false;          // no DynamicTray
    });
  }

  RecorderState State() { return bar->GetRecorder().State(); }

  std::unique_ptr<FakeMainView> view;
  std::unique_ptr<TFrmMain> bar;
};

}  // namespace quorvane::test
