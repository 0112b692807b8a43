/*
 * Builds the settings dialog from Qt widgets at fixed coordinates and serves it to the logic as a
 * SetView. The constructor creates the controls with their starting values and connects them.
 * Clicks, hotkey changes and the folder field's loss of focus then go to handlers_, which calls
 * back into the getters and setters to read or change the controls. handlers_ stays null until
 * SetHandlers is called, so the event paths test it first. The controls keep their contents after
 * ShowModal returns, so the choices can be read then.
 */
#include "ui/UntSetQt.h"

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

#include "ui/HotKeyEditQt.h"
#include "ui/MessageBoxFlags.h"
#include "ui/UntSet.h"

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

// The size follows from the text and the current font; only the position is given. The parent owns
// the label.
QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->adjustSize();
  label->move(left, top);
  return label;
}

}  // namespace

TFrmSetQt::TFrmSetQt(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8(TFrmSet::Caption));
  // CustomizeWindowHint switches off the default title bar hints, leaving just the title and the
  // close button listed here.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  // Gives 281 by 365: the designed 265 by 349 plus 8 pixels on each side.
  setFixedSize(265 + 2 * kBorder, 349 + 2 * kBorder);
  move(333, 181);
  const int b = kBorder;

  GroupBox2 = Place(new QGroupBox(QString::fromUtf8("录制帧率"), this), b + 0, b + 0, 265, 73);
  ComboBox1 = Place(new QComboBox(GroupBox2), 11, 18, 41, 21);
  ComboBox1->setEditable(true);
  // A typed rate stays in the edit field and never becomes an item, so item index i keeps meaning
  // rate i + 1.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  for (int i = 1; i <= 20; ++i) ComboBox1->addItem(QString::number(i));
  // Index 5 is the item "6", the default that Label4 mentions.
  ComboBox1->setCurrentIndex(5);
  Label3 = MakeLabel(GroupBox2, "帧/秒", 57, 22);
  Label4 = Place(new QLabel(QString::fromUtf8("每秒录制帧数,它是制约屏幕录像流畅程度和录像文件体积的一个关键参数。"
                                              "可选1～20帧,默认6帧。"),
                            GroupBox2),
                 96, 14, 150, 52);
  Label4->setWordWrap(true);
  Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  RadioGroup1 = Place(new QGroupBox(QString::fromUtf8("颜色质量"), this), b + 0, b + 74, 81, 86);
  RadioButtons = new QButtonGroup(this);
  const char* depths[] = {"4 bit", "8 bit", "16 bit", "32 bit"};
  for (int i = 0; i < 4; ++i) {
    RadioItems[size_t(i)] = Place(new QRadioButton(depths[i], RadioGroup1), 8, 16 + i * 16, 70, 17);
    // The button's id is its index, which lets RadioGroup1Index return checkedId unchanged.
    RadioButtons->addButton(RadioItems[size_t(i)], i);
  }
  // As in a radio group, Tab enters at the chosen item.
  connect(RadioButtons, &QButtonGroup::idToggled, this, [this](int, bool) {
    for (QRadioButton* item : RadioItems) {
      item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
  });
  // Comes after the connect, so that this first choice already sets the focus policies.
  RadioItems[1]->setChecked(true);

  GroupBox3 = Place(new QGroupBox(QString::fromUtf8("其它选项"), this), b + 88, b + 74, 177, 86);
  // The slots follow the check box numbers, not the rows on screen: slot 3 is CheckBox4, although
  // it stands in the second row.
  CheckBoxes[0] = Place(new QCheckBox(QString::fromUtf8("捕获透明窗口"), GroupBox3), 8, 16, 97, 17);
  CheckBoxes[3] = Place(new QCheckBox(QString::fromUtf8("记录鼠标点击"), GroupBox3), 8, 32, 97, 17);
  CheckBoxes[4] = Place(new QCheckBox(QString::fromUtf8("同步录制麦克风的声音"), GroupBox3), 8, 48, 145, 17);
  CheckBoxes[1] = Place(new QCheckBox(QString::fromUtf8("最小化到托盘"), GroupBox3), 8, 64, 97, 17);

  GroupBox1 = Place(new QGroupBox(QString::fromUtf8("文件保存"), this), b + 0, b + 161, 265, 69);
  Label1 = MakeLabel(GroupBox1, "名称", 8, 19);
  EdtName = Place(new QLineEdit(GroupBox1), 40, 16, 185, 21);
  Label2 = MakeLabel(GroupBox1, "路径", 8, 42);
  EdtPath = Place(new QLineEdit(GroupBox1), 40, 39, 185, 21);
  EdtPath->setText(QString::fromUtf8(TFrmSet::PathPlaceholder));
  SetEdtPathGrey(true);
  // Sends the field's events through eventFilter, which turns a loss of focus into EdtPathExit.
  EdtPath->installEventFilter(this);
  Button3 = Place(new QPushButton("...", GroupBox1), 229, 39, 22, 22);

  GroupBox5 = Place(new QGroupBox(QString::fromUtf8("自定义热键"), this), b + 0, b + 232, 265, 85);
  Label6 = MakeLabel(GroupBox5, "开始", 8, 19);
  Label7 = MakeLabel(GroupBox5, "暂停", 8, 40);
  Label8 = MakeLabel(GroupBox5, "停止", 8, 61);
  const int hotKeyTops[] = {17, 38, 59};
  for (size_t i = 0; i < 3; ++i) {
    HotKeys[i] = Place(new HotKeyEditQt(GroupBox5), 40, hotKeyTops[i], 113, 19);
    HotKeys[i]->SetOnChange([this] {
      if (handlers_) handlers_->HotKey1Change();
    });
  }
  CheckBoxes[2] = Place(new QCheckBox(QString::fromUtf8("开始前提示"), GroupBox5), 160, 18, 81, 17);
  CheckBoxes[5] = Place(new QCheckBox(QString::fromUtf8("暂停后提示"), GroupBox5), 160, 40, 81, 17);
  CheckBoxes[6] = Place(new QCheckBox(QString::fromUtf8("停止后提示"), GroupBox5), 160, 61, 81, 17);

  Button1 = Place(new QPushButton(QString::fromUtf8("确定"), this), b + 108, b + 324, 75, 25);
  Button2 = Place(new QPushButton(QString::fromUtf8("取消"), this), b + 190, b + 324, 75, 25);
  // Neither button answers Enter.
  for (QPushButton* button : {Button1, Button2, Button3}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  connect(Button1, &QPushButton::clicked, this, [this] {
    // OK closes the dialog only when the handler accepts the input; with no handler attached it
    // closes at once.
    if (!handlers_ || handlers_->Button1Click()) done(IDOK);
  });
  connect(Button2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
  connect(Button3, &QPushButton::clicked, this, [this] {
    if (handlers_) handlers_->Button3Click();
  });

  QWidget* order[] = {Button1,       Button2,       EdtName,       EdtPath,       Button3,
                      ComboBox1,     RadioItems[0], RadioItems[1], RadioItems[2], RadioItems[3],
                      CheckBoxes[0], CheckBoxes[1], CheckBoxes[3], CheckBoxes[4], HotKeys[0],
                      HotKeys[1],    HotKeys[2],    CheckBoxes[2], CheckBoxes[5], CheckBoxes[6]};
  // Links neighbours pairwise, so the 20 widgets need 19 calls. Radio items that have only click
  // focus are passed over by Tab.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  EdtName->setFocus();
}

bool TFrmSetQt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EdtPath && event->type() == QEvent::FocusOut && handlers_) {
    handlers_->EdtPathExit();
  }
  // The event is passed on rather than consumed, so the line edit still does its own focus
  // handling.
  return QDialog::eventFilter(watched, event);
}

void TFrmSetQt::keyPressEvent(QKeyEvent* event) {
  // Esc does not cancel: only the Cancel button or closing the window does.
  if (event->key() == Qt::Key_Escape) {
    // QDialog would reject the dialog on this key, so the event ends here.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::string TFrmSetQt::EdtNameText() const { return EdtName->text().toStdString(); }
void TFrmSetQt::SetEdtNameText(const std::string& text) { EdtName->setText(QString::fromStdString(text)); }
std::string TFrmSetQt::EdtPathText() const { return EdtPath->text().toStdString(); }
void TFrmSetQt::SetEdtPathText(const std::string& text) { EdtPath->setText(QString::fromStdString(text)); }

void TFrmSetQt::SetEdtPathGrey(bool grey) {
  QPalette palette = EdtPath->palette();
  palette.setColor(QPalette::Text, grey ? QColor(128, 128, 128) : QColor(0, 0, 0));
  EdtPath->setPalette(palette);
}

int TFrmSetQt::ComboBox1Index() const {
  // A typed text that is not one of the items leaves no item selected.
  int index = ComboBox1->currentIndex();
  // If item "6" was chosen and "7" typed over it, the index can still be 5 while the text differs,
  // and the answer is -1.
  if (index >= 0 && ComboBox1->itemText(index) != ComboBox1->currentText()) return -1;
  return index;
}

void TFrmSetQt::SetComboBox1Index(int index) { ComboBox1->setCurrentIndex(index); }
std::string TFrmSetQt::ComboBox1Text() const { return ComboBox1->currentText().toStdString(); }
int TFrmSetQt::RadioGroup1Index() const { return RadioButtons->checkedId(); }

void TFrmSetQt::SetRadioGroup1Index(int index) {
  if (index >= 0 && index < 4) {
    RadioItems[size_t(index)]->setChecked(true);
  } else {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all four are cleared. RadioGroup1Index then returns -1.
    RadioButtons->setExclusive(false);
    for (QRadioButton* item : RadioItems) item->setChecked(false);
    RadioButtons->setExclusive(true);
  }
}

bool TFrmSetQt::Checked(SetCheckBox box) const { return Box(box)->isChecked(); }
void TFrmSetQt::SetChecked(SetCheckBox box, bool checked) { Box(box)->setChecked(checked); }
bool TFrmSetQt::IsEnabled(SetCheckBox box) const { return Box(box)->isEnabled(); }
void TFrmSetQt::SetEnabled(SetCheckBox box, bool enabled) { Box(box)->setEnabled(enabled); }
// Fields count from 1 and slots from 0, so field 1 is HotKeys[0]. The field must be 1, 2 or 3, as
// the index is not checked.
uint16_t TFrmSetQt::HotKey(int field) const { return HotKeys[size_t(field - 1)]->ShortCutValue(); }
void TFrmSetQt::SetHotKey(int field, uint16_t shortCut) {
  HotKeys[size_t(field - 1)]->SetShortCutValue(shortCut);
}

bool TFrmSetQt::BrowseForFolder(const std::string& title, std::string& folder) {
  QString chosen = QFileDialog::getExistingDirectory(this, QString::fromStdString(title), QString(),
                                                     QFileDialog::ShowDirsOnly);
  // An empty result means the chooser was cancelled; the caller's folder is then left untouched.
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdString();
  return true;
}

void TFrmSetQt::ShowMessage(const std::string& text) {
  QMessageBox::warning(this, windowTitle(), QString::fromStdString(text));
}

int TFrmSetQt::ShowModal() {
  int result = exec();
  // Closing by the title bar ends exec with QDialog's own rejected result, and everything but IDOK
  // is reported as IDCANCEL.
  return result == IDOK ? IDOK : IDCANCEL;
}

}  // namespace quorvane
