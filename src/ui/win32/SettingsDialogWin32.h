#pragma once
// The settings dialog's window on the Win32 API: the controls at their designed places inside
// an inner border of 8 pixels, in their tab order, forwarding their events to SettingsDialog.
// It runs modally in a loop of its own, in which the bar's timer, hot keys and tray go on.
#include <windows.h>

#include "app/AreaColumnLayout.h"
#include "app/SettingsDialogView.h"

namespace quorvane {

class SettingsDialogWin32 final : public SettingsDialogView {
 public:
  static constexpr const wchar_t* WindowClass = L"QuorvaneSettings";
  static constexpr int Border = 8;
  // The designed client area, and the column of what is recorded beside it.
  static constexpr int ClientWidth = AreaColumnLayout::ClientWidth + 2 * Border;
  static constexpr int ClientHeight = AreaColumnLayout::DesignedHeight + 2 * Border;
  // Control ids. None is IDOK or IDCANCEL: Enter and Esc, which the dialog keys turn into those
  // two, do nothing here.
  enum ControlId : int {
    OkButtonId = 101,
    CancelButtonId,
    FileNameId,
    FolderId,
    BrowseButtonId,
    FrameRateId,
    DepthFirstId = 110,     // 110..113: 4, 8, 16, 32 bits
    OptionFirstId = 120,    // 120..126 in DialogOption's order
    HotKeyFirstId = 130,    // 130..132 in HotKeyAction's order
    AreaModeFirstId = 140,  // 140..144 in AreaMode's order
    MonitorListId = 150,
    ChooseAtStartId,
  };

  explicit SettingsDialogWin32(HWND owner);
  ~SettingsDialogWin32() override;
  SettingsDialogWin32(const SettingsDialogWin32&) = delete;
  SettingsDialogWin32& operator=(const SettingsDialogWin32&) = delete;

  HWND Window() const { return window_; }
  // Every control by its id.
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  // SettingsDialogView
  void SetHandlers(SettingsDialog* handlers) override { handlers_ = handlers; }
  std::string FileName() const override;
  void SetFileName(const std::string& text) override;
  std::string Folder() const override;
  void SetFolder(const std::string& text) override;
  void SetFolderIsPlaceholder(bool placeholder) override;
  int FrameRateIndex() const override;
  void SetFrameRateIndex(int index) override;
  std::string FrameRateText() const override;
  int DepthIndex() const override;
  void SetDepthIndex(int index) override;
  bool Checked(DialogOption option) const override;
  void SetChecked(DialogOption option, bool checked) override;
  bool IsEnabled(DialogOption option) const override;
  void SetEnabled(DialogOption option, bool enabled) override;
  AreaMode AreaModeChoice() const override;
  void SetAreaModeChoice(AreaMode mode) override;
  void SetMonitorItems(const std::vector<std::string>& items) override;
  int MonitorIndex() const override;
  void SetMonitorIndex(int index) override;
  void SetMonitorListEnabled(bool enabled) override;
  bool ChooseAreaAtStart() const override;
  void SetChooseAreaAtStart(bool checked) override;
  void SetChooseAreaAtStartEnabled(bool enabled) override;
  HotKey HotKeyOf(HotKeyAction action) const override;
  void SetHotKey(HotKeyAction action, const HotKey& key) override;
  bool BrowseForFolder(const std::string& title, std::string& folder) override;
  void ShowMessage(const std::string& text) override;
  void SetToolTip(DialogOption option, const std::string& text) override;
  bool ShowModal() override;

 private:
  static LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  HWND Make(const wchar_t* className, const wchar_t* text, DWORD style, int id, int left, int top, int width,
            int height, DWORD exStyle = 0);
  HWND MakeLabel(const wchar_t* text, int left, int top, int width = 0, int height = 13);
  void UpdateDepthTabStop();
  void UpdateAreaModeTabStop();
  std::string TextOf(int id) const;
  void End(bool accepted);

  HWND owner_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HWND toolTips_ = nullptr;
  SettingsDialog* handlers_ = nullptr;
  bool folderIsPlaceholder_ = true;
  bool running_ = false;
  bool accepted_ = false;
};

}  // namespace quorvane
