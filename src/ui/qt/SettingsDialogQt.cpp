/*
 * Builds the settings dialog as a fixed-size window with every control at designed coordinates,
 * and gives the dialog's logic plain access to their values. Button clicks, hot-key changes, a new
 * area mode and leaving the folder field are passed to handlers_, which decides what they mean;
 * each path tests it for null first. The setters and getters convert between Qt's types and the
 * logic's, with UTF-8 text and zero-based indexes. ShowModal blocks until OK is accepted or the
 * dialog is cancelled or closed, and the controls can still be read afterwards.
 */
#include "ui/qt/SettingsDialogQt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/AreaColumnLayout.h"
#include "app/BarTexts.h"
#include "app/SettingsDialog.h"
#include "ui/qt/HotKeyEditQt.h"

namespace quorvane {
namespace {

// Designed coordinates are those of the client area; the inner border moves them all.
constexpr int kBorder = 8;

// Returns the widget with its own type, so that creating, placing and storing it fit in one
// expression. The coordinates are relative to the widget's parent.
template <class W>
W* Place(W* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

template <class W>
W* Place(W* widget, const Rect& r) {
  return Place(widget, r.Left, r.Top, r.Width, r.Height);
}

QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  // The label takes the size its text needs in the current font, so only its corner is given.
  label->adjustSize();
  label->move(left, top);
  return label;
}

QString Caption(DialogOption option) { return QString::fromUtf8(BarTexts::OptionCaption(option)); }

}  // namespace

SettingsDialogQt::SettingsDialogQt(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8(SettingsDialog::Caption));
  // With CustomizeWindowHint Qt adds no default title-bar parts, which is why the title and the
  // close button are named explicitly.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  setFixedSize(AreaColumnLayout::ClientWidth + 2 * kBorder, AreaColumnLayout::DesignedHeight + 2 * kBorder);
  move(333, 181);
  // Added only to direct children of the dialog. Controls inside a group box count from that box
  // and move along with it.
  const int b = kBorder;

  ui.frameRateGroup = Place(new QGroupBox(QString::fromUtf8(BarTexts::FrameRateGroup), this), b + 0, b + 0, 265, 73);
  ui.frameRate = Place(new QComboBox(ui.frameRateGroup), 11, 18, 41, 21);
  ui.frameRate->setEditable(true);
  // A typed rate must not become a new item, since the logic relies on the list holding exactly 1
  // to 20.
  ui.frameRate->setInsertPolicy(QComboBox::NoInsert);
  // Item i shows i + 1, so index 5, selected below, is 6 frames per second.
  for (int i = 1; i <= 20; ++i) ui.frameRate->addItem(QString::number(i));
  ui.frameRate->setCurrentIndex(5);
  ui.perSecondLabel = MakeLabel(ui.frameRateGroup, BarTexts::PerSecond, 57, 22);
  ui.frameRateHelp = Place(new QLabel(QString::fromUtf8(BarTexts::FrameRateNote), ui.frameRateGroup), 96, 14, 150, 52);
  ui.frameRateHelp->setWordWrap(true);
  ui.frameRateHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  ui.depthGroup = Place(new QGroupBox(QString::fromUtf8(BarTexts::DepthGroup), this), b + 0, b + 74, 81, 86);
  ui.depthButtons = new QButtonGroup(this);
  const char* depths[] = {"4 bit", "8 bit", "16 bit", "32 bit"};
  for (int i = 0; i < 4; ++i) {
    ui.depthItems[size_t(i)] = Place(new QRadioButton(depths[i], ui.depthGroup), 8, 16 + i * 16, 70, 17);
    // The button's id is the depth index that DepthIndex returns: id 0 is 4 bit and id 2 is 16
    // bit, that is 4 << 2.
    ui.depthButtons->addButton(ui.depthItems[size_t(i)], i);
  }
  // As in a radio group, Tab enters at the chosen item.
  connect(ui.depthButtons, &QButtonGroup::idToggled, this, [this](int, bool) {
    // A change of choice fires for the item going off and for the one coming on. Each run sets all
    // four policies afresh, so the order of the two signals does not matter.
    for (QRadioButton* item : ui.depthItems) {
      item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
  });
  // Comes after the connection, so that this first choice already sets the focus policies.
  ui.depthItems[1]->setChecked(true);

  ui.optionsGroup = Place(new QGroupBox(QString::fromUtf8(BarTexts::OptionsGroup), this), b + 88, b + 74, 177, 86);
  // The array index is the option's fixed slot, not its row: slots 0, 3, 4 and 1 stand here from
  // top to bottom, and slots 2, 5 and 6 are beside the hot keys.
  ui.options[0] = Place(new QCheckBox(Caption(DialogOption::CaptureLayeredWindows), ui.optionsGroup), 8, 16, 97, 17);
  ui.options[3] = Place(new QCheckBox(Caption(DialogOption::MarkClicks), ui.optionsGroup), 8, 32, 97, 17);
  ui.options[4] = Place(new QCheckBox(Caption(DialogOption::RecordSound), ui.optionsGroup), 8, 48, 145, 17);
  ui.options[1] = Place(new QCheckBox(Caption(DialogOption::HideBarWhileRecording), ui.optionsGroup), 8, 64, 97, 17);

  ui.fileGroup = Place(new QGroupBox(QString::fromUtf8(BarTexts::FileGroup), this), b + 0, b + 161, 265, 69);
  ui.nameLabel = MakeLabel(ui.fileGroup, BarTexts::NameLabel, 8, 19);
  ui.fileName = Place(new QLineEdit(ui.fileGroup), 40, 16, 185, 21);
  ui.folderLabel = MakeLabel(ui.fileGroup, BarTexts::FolderLabel, 8, 42);
  ui.folder = Place(new QLineEdit(ui.fileGroup), 40, 39, 185, 21);
  ui.folder->setText(QString::fromUtf8(SettingsDialog::PathPlaceholder));
  // The text and its colour are set separately, so the placeholder needs both calls.
  SetFolderIsPlaceholder(true);
  // Lets eventFilter see the field lose the focus without a subclass of QLineEdit.
  ui.folder->installEventFilter(this);
  ui.browseButton = Place(new QPushButton("...", ui.fileGroup), 229, 39, 22, 22);

  ui.hotKeyGroup = Place(new QGroupBox(QString::fromUtf8(BarTexts::HotKeyGroup), this), b + 0, b + 232, 265, 85);
  ui.startKeyLabel = MakeLabel(ui.hotKeyGroup, BarTexts::HotKeyLabel(HotKeyAction::Start), 8, 19);
  ui.pauseKeyLabel = MakeLabel(ui.hotKeyGroup, BarTexts::HotKeyLabel(HotKeyAction::Pause), 8, 40);
  ui.stopKeyLabel = MakeLabel(ui.hotKeyGroup, BarTexts::HotKeyLabel(HotKeyAction::Stop), 8, 61);
  const int hotKeyTops[] = {17, 38, 59};
  for (size_t i = 0; i < 3; ++i) {
    ui.hotKeys[i] = Place(new HotKeyEditQt(ui.hotKeyGroup), 40, hotKeyTops[i], 113, 19);
    ui.hotKeys[i]->SetOnChange([this] {
      // Reads handlers_ when the key changes, not when the dialog is built, so handlers set later
      // are still reached.
      if (handlers_) handlers_->OnHotKeysChanged();
    });
  }
  // Each prompt option stands in the row of the hot key it belongs to: start, pause, stop.
  ui.options[2] = Place(new QCheckBox(Caption(DialogOption::PromptBeforeStart), ui.hotKeyGroup), 160, 18, 81, 17);
  ui.options[5] = Place(new QCheckBox(Caption(DialogOption::PromptAfterPause), ui.hotKeyGroup), 160, 40, 81, 17);
  ui.options[6] = Place(new QCheckBox(Caption(DialogOption::PromptAfterStop), ui.hotKeyGroup), 160, 61, 81, 17);

  using Layout = AreaColumnLayout;
  ui.areaGroup = Place(new QGroupBox(QString::fromUtf8(BarTexts::AreaGroup), this), b + Layout::Group.Left,
                       b + Layout::Group.Top, Layout::Group.Width, Layout::Group.Height);
  ui.areaModeButtons = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    // The loop index is both the AreaMode value and the button's id. AreaModeChoice and
    // SetAreaModeChoice convert by plain casts and depend on this.
    ui.areaModes[size_t(i)] =
        Place(new QRadioButton(QString::fromUtf8(BarTexts::AreaModeCaption(AreaMode(i))), ui.areaGroup),
              Layout::Mode.Left, Layout::ModeTops[i], Layout::Mode.Width, Layout::Mode.Height);
    ui.areaModeButtons->addButton(ui.areaModes[size_t(i)], i);
  }
  ui.monitor = Place(new QComboBox(ui.areaGroup), Layout::MonitorList);
  ui.chooseAtStart =
      Place(new QCheckBox(QString::fromUtf8(BarTexts::ChooseAreaAtStart), ui.areaGroup), Layout::ChooseAtStart);
  ui.areaNote = Place(new QLabel(QString::fromUtf8(BarTexts::AreaNote), ui.areaGroup), Layout::Note);
  ui.areaNote->setWordWrap(true);
  ui.areaNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(ui.areaModeButtons, &QButtonGroup::idToggled, this, [this](int, bool on) {
    for (QRadioButton* item : ui.areaModes) item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    // Of the two signals a change causes, only the one for the newly chosen item is passed on, so
    // the logic hears of it once.
    if (on && handlers_) handlers_->OnAreaModeChanged();
  });
  ui.areaModes[0]->setChecked(true);

  ui.okButton = Place(new QPushButton(QString::fromUtf8(BarTexts::OkButton), this), b + 108, b + 324, 75, 25);
  ui.cancelButton = Place(new QPushButton(QString::fromUtf8(BarTexts::CancelButton), this), b + 190, b + 324, 75, 25);
  // Neither button answers Enter.
  for (QPushButton* button : {ui.okButton, ui.cancelButton, ui.browseButton}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them.
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  connect(ui.okButton, &QPushButton::clicked, this, [this] {
    // When OnAccept returns false the dialog stays open with its entries intact, so the user can
    // correct them.
    if (!handlers_ || handlers_->OnAccept()) done(QDialog::Accepted);
  });
  // Cancel closes without asking the logic, so nothing is checked.
  connect(ui.cancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(ui.browseButton, &QPushButton::clicked, this, [this] {
    if (handlers_) handlers_->OnBrowseFolder();
  });

  // The Tab order differs from the order of creation, so it is spelled out in full. A control
  // added to the dialog needs an entry here to get a definite place.
  QWidget* order[] = {ui.okButton, ui.cancelButton, ui.fileName, ui.folder, ui.browseButton, ui.frameRate,
                      ui.depthItems[0], ui.depthItems[1], ui.depthItems[2], ui.depthItems[3], ui.options[0],
                      ui.options[1], ui.options[3], ui.options[4], ui.hotKeys[0], ui.hotKeys[1], ui.hotKeys[2],
                      ui.options[2], ui.options[5], ui.options[6],
                      // The added group comes after every designed control.
                      ui.areaModes[0], ui.areaModes[1], ui.areaModes[2], ui.monitor, ui.areaModes[3], ui.areaModes[4],
                      ui.chooseAtStart};
  // Each call puts the second widget right after the first, so the pairs have to be linked from
  // front to back: OK to Cancel, then Cancel to the file name, and so on.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  // The dialog opens with the cursor in the file name, although OK leads the Tab order.
  ui.fileName->setFocus();
}

// Only observes: the event still goes on to the field, which needs it to finish its own focus
// handling. Losing the focus to another window counts as well, not just moving to another control.
bool SettingsDialogQt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui.folder && event->type() == QEvent::FocusOut && handlers_) {
    handlers_->OnFolderEditingFinished();
  }
  return QDialog::eventFilter(watched, event);
}

void SettingsDialogQt::keyPressEvent(QKeyEvent* event) {
  // Esc does not cancel: only the Cancel button or closing the window does.
  if (event->key() == Qt::Key_Escape) {
    // Accepting the event ends its journey; passed to QDialog, Esc would reject the dialog.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::string SettingsDialogQt::FileName() const { return ui.fileName->text().toStdString(); }
void SettingsDialogQt::SetFileName(const std::string& text) { ui.fileName->setText(QString::fromStdString(text)); }
// Gives the text as it stands, so while the placeholder is shown the caller receives the
// placeholder itself.
std::string SettingsDialogQt::Folder() const { return ui.folder->text().toStdString(); }
void SettingsDialogQt::SetFolder(const std::string& text) { ui.folder->setText(QString::fromStdString(text)); }

// Changes the colour only and leaves the text alone. Starting from a copy of the current palette
// keeps the field's other colours.
void SettingsDialogQt::SetFolderIsPlaceholder(bool grey) {
  QPalette palette = ui.folder->palette();
  palette.setColor(QPalette::Text, grey ? QColor(128, 128, 128) : QColor(0, 0, 0));
  ui.folder->setPalette(palette);
}

int SettingsDialogQt::FrameRateIndex() const {
  // A typed text that is not one of the items leaves no item selected.
  int index = ui.frameRate->currentIndex();
  // The combo box can keep its old index while something else is typed. With item 5, "6", still
  // current and "12" in the field the texts differ and the result is -1; FrameRateText then gives
  // what was typed.
  if (index >= 0 && ui.frameRate->itemText(index) != ui.frameRate->currentText()) return -1;
  return index;
}

// Also replaces the text in the edit field with that of the item, so a typed rate is lost.
void SettingsDialogQt::SetFrameRateIndex(int index) { ui.frameRate->setCurrentIndex(index); }
std::string SettingsDialogQt::FrameRateText() const { return ui.frameRate->currentText().toStdString(); }
// Yields -1 when no depth is chosen.
int SettingsDialogQt::DepthIndex() const { return ui.depthButtons->checkedId(); }

// An index outside 0..3 clears the choice instead of being ignored, so that DepthIndex returns -1
// afterwards.
void SettingsDialogQt::SetDepthIndex(int index) {
  if (index >= 0 && index < 4) {
    ui.depthItems[size_t(index)]->setChecked(true);
  } else {
    // An exclusive group does not let its checked button be switched off, so the rule is lifted
    // for the loop. It must be restored, or several depths could be chosen together.
    ui.depthButtons->setExclusive(false);
    for (QRadioButton* item : ui.depthItems) item->setChecked(false);
    ui.depthButtons->setExclusive(true);
  }
}

bool SettingsDialogQt::Checked(DialogOption box) const { return Box(box)->isChecked(); }
void SettingsDialogQt::SetChecked(DialogOption box, bool checked) { Box(box)->setChecked(checked); }
bool SettingsDialogQt::IsEnabled(DialogOption box) const { return Box(box)->isEnabled(); }
void SettingsDialogQt::SetToolTip(DialogOption option, const std::string& text) {
  Box(option)->setToolTip(QString::fromUtf8(text));
}

void SettingsDialogQt::SetEnabled(DialogOption box, bool enabled) { Box(box)->setEnabled(enabled); }
AreaMode SettingsDialogQt::AreaModeChoice() const {
  const int id = ui.areaModeButtons->checkedId();
  // With no button checked the id is -1, which is no AreaMode, so the primary screen stands in.
  return id >= 0 ? AreaMode(id) : AreaMode::PrimaryScreen;
}
// The mode serves directly as an array index and must be one of the five shown. If it differs from
// the current choice, the toggle also reaches OnAreaModeChanged.
void SettingsDialogQt::SetAreaModeChoice(AreaMode mode) { ui.areaModes[size_t(mode)]->setChecked(true); }
void SettingsDialogQt::SetMonitorItems(const std::vector<std::string>& items) {
  // Clearing drops the current choice, and Qt selects the first item added to an empty list. A
  // caller that wants another monitor sets the index after filling; an empty list leaves it at -1.
  ui.monitor->clear();
  for (const std::string& item : items) ui.monitor->addItem(QString::fromStdString(item));
}
int SettingsDialogQt::MonitorIndex() const { return ui.monitor->currentIndex(); }
void SettingsDialogQt::SetMonitorIndex(int index) { ui.monitor->setCurrentIndex(index); }
void SettingsDialogQt::SetMonitorListEnabled(bool enabled) { ui.monitor->setEnabled(enabled); }
bool SettingsDialogQt::ChooseAreaAtStart() const { return ui.chooseAtStart->isChecked(); }
void SettingsDialogQt::SetChooseAreaAtStart(bool checked) { ui.chooseAtStart->setChecked(checked); }
void SettingsDialogQt::SetChooseAreaAtStartEnabled(bool enabled) { ui.chooseAtStart->setEnabled(enabled); }

// The action's value picks the field, so the values of HotKeyAction have to follow the rows:
// start, pause, stop.
HotKey SettingsDialogQt::HotKeyOf(HotKeyAction action) const { return ui.hotKeys[size_t(action)]->Value(); }
void SettingsDialogQt::SetHotKey(HotKeyAction action, const HotKey& key) { ui.hotKeys[size_t(action)]->SetValue(key); }

bool SettingsDialogQt::BrowseForFolder(const std::string& title, std::string& folder) {
  QString chosen =
      QFileDialog::getExistingDirectory(this, QString::fromStdString(title), QString(), QFileDialog::ShowDirsOnly);
  // An empty result means the user cancelled; `folder` then keeps its former value.
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdString();
  return true;
}

void SettingsDialogQt::ShowMessage(const std::string& text) {
  // Returns only once the user has dismissed the message; the settings dialog stays open behind
  // it.
  QMessageBox::warning(this, windowTitle(), QString::fromStdString(text));
}

// True only by way of OK. Cancel and closing the window both end as rejected.
bool SettingsDialogQt::ShowModal() { return exec() == QDialog::Accepted; }

}  // namespace quorvane
