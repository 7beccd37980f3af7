/*
 * Turns the operation table into tabs of buttons and input fields and runs an operation when its
 * button is clicked. The constructor makes one page for each tab and one box for each group, while
 * fieldFor decides whether a parameter gets a new field or shares an existing one. A click goes to
 * run(), which fills presets, collects the values that differ from their defaults and passes them
 * to RunOperation. Operations and their parameters are kept by address, so the table must outlive
 * the tabs.
 */
#include "gui/operation_tabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/operation_run.h"
#include "viewer/grid_editing.h"

namespace tessaret {

// Fixes the order of the tabs. A tab that an operation names but this list lacks is added behind
// them, and a listed tab without operations still gets an empty page.
const std::vector<std::string> kWorkbenchTabs = {
    "DirectX",  "SRTM",      "Projection",        "Grids",          "Lx Visualization", "Objectives", "World SRTM Editor",
    "World GLOBE/SRTM30 Editor", "USGS Land Use", "DCW Export"};

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The room for fields beside a button in a tab of the narrowest width, and
// the widest a field's caption may be before it wraps.
constexpr int kFieldsWidth = 360;
constexpr int kLabelWidth = 150;

// A labelled edit shows its caption; other parameters their name.
QString FieldCaption(const ParamDecl& d) {
  return Q(d.control.rfind("LED_", 0) == 0 && !d.help.empty() ? d.help : d.name);
}

// Parameters naming the same control share one widget across all tabs. "OpenDialog" is excepted,
// so such parameters are matched by name and meaning within their tab instead.
bool SharedControl(const ParamDecl& d) { return !d.control.empty() && d.control != "OpenDialog"; }

bool SameRange(const ValueRange& a, const ValueRange& b) {
  return a.declared == b.declared && a.min == b.min && a.max == b.max && a.multipleOf == b.multipleOf;
}

// Two declarations of one name that a single field can serve: what they
// accept, their default (the field starts at it) and their meaning agree.
// The meaning is the help text, or for a path the same default file.
// Two commands' "output" of different files stay apart, so that a path
// typed for one never becomes the file another writes.
bool SameMeaning(const ParamDecl& a, const ParamDecl& b) {
  // Two paths with the same default file may differ in help text and still share a field. With
  // empty defaults there is no file to compare, so the help texts must agree.
  const bool sameFile = a.kind == ParamKind::Path && !a.defaultValue.empty();
  return a.name == b.name && a.kind == b.kind && SameRange(a.range, b.range) && a.choices == b.choices &&
         a.usedWith == b.usedWith && a.defaultValue == b.defaultValue && (a.help == b.help || sameFile);
}

// Boxes filled before an operation runs ("Move Japan" shows its preset).
std::vector<std::pair<std::string, int>> PresetFor(const std::string& handler) {
  if (handler != "BTN_japanClick") return {};
  const EditBoxes& b = kMoveJapanPreset;
  return {{"LED_YStart", b.yStart},   {"LED_yEnd", b.yEnd},   {"LED_xstart", b.xStart},   {"LED_xend", b.xEnd},
          {"LED_YStart2", b.y2Start}, {"LED_yEnd2", b.y2End}, {"LED_xstart2", b.x2Start}, {"LED_xend2", b.x2End}};
}

}  // namespace

// Values are text whatever the widget: "true" or "false" for a check box, the content for an edit.
// A null or other widget gives an empty string.
std::string WidgetValue(const QWidget* widget) {
  if (auto* box = qobject_cast<const QCheckBox*>(widget)) return box->isChecked() ? "true" : "false";
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text().toStdString();
  return {};
}

OperationTabs::OperationTabs(const std::vector<Operation>& operations, Session& session, QtFeedback& fb,
                             QWidget* parent)
    : session_(session), fb_(fb), tabs_(new QTabWidget(parent)) {
  tabs_->setObjectName("PageControl");
  std::vector<std::string> tabNames = kWorkbenchTabs;
  for (const auto& op : operations)
    if (std::find(tabNames.begin(), tabNames.end(), op.tab) == tabNames.end()) tabNames.push_back(op.tab);

  for (const std::string& tab : tabNames) {
    auto* scroll = new QScrollArea(tabs_);
    auto* page = new QWidget(scroll);
    auto* pageLayout = new QVBoxLayout(page);
    std::map<std::string, QGridLayout*> groups;
    TabFields tabFields;
    std::vector<std::string> groupOrder;
    for (const auto& op : operations) {
      if (op.tab != tab) continue;
      // A reference into the map: the pointer is null at the first operation of a group, and the
      // grid made below is stored through it for the next ones.
      QGridLayout*& grid = groups[op.group];
      if (!grid) {
        groupOrder.push_back(op.group);
        auto* box = new QGroupBox(Q(op.group), page);
        if (op.group.empty()) box->setFlat(true);
        grid = new QGridLayout(box);
        pageLayout->addWidget(box);
      }
      // A new QGridLayout already counts one row, so the first button goes to row 1 and each later
      // one below it.
      const int row = grid->rowCount();
      auto* button = new QPushButton(Q(op.caption), grid->parentWidget());
      button->setObjectName(Q(op.handler));
      button->setToolTip(Q("tessaret-workbench " + op.command));
      grid->addWidget(button, row, 0, Qt::AlignTop);
      buttons_[op.command] = button;
      auto* fieldsBox = new QWidget(grid->parentWidget());
      // Fields are packed into rows that fit beside the button, so that no
      // row runs past the tab's right edge.
      auto* fieldsLayout = new QVBoxLayout(fieldsBox);
      fieldsLayout->setContentsMargins(0, 0, 0, 0);
      QHBoxLayout* line = nullptr;
      int used = 0;
      auto& fields = fields_[op.command];
      for (const auto& d : op.params) {
        bool created = false;
        QWidget* field = fieldFor(d, fieldsBox, tabFields, created);
        // A shared field is recorded for this command too, so run() finds it, but it is placed in
        // the layout just once, by the command that created it.
        fields.push_back({&d, field});
        if (!created) continue;
        QLabel* label = nullptr;
        if (!qobject_cast<QCheckBox*>(field)) {
          label = new QLabel(FieldCaption(d), fieldsBox);
          label->setWordWrap(true);
          label->setMaximumWidth(kLabelWidth);
        }
        // The label counts with at most 150 pixels, and 12 are added for spacing: a label of 200
        // and a field of 60 take 150 + 60 + 12 = 222.
        const int width = (label ? std::min(kLabelWidth, label->sizeHint().width()) : 0) + field->sizeHint().width() + 12;
        // Widths of 120, 120 and 120 add up to exactly 360 and share a row; a fourth field starts
        // a new one. A field wider than 360 gets a row to itself.
        if (!line || used + width > kFieldsWidth) {
          line = new QHBoxLayout();
          fieldsLayout->addLayout(line);
          used = 0;
        }
        if (label) line->addWidget(label);
        line->addWidget(field);
        used += width;
      }
      if (line) line->addStretch();
      grid->addWidget(fieldsBox, row, 1);
      // Points into the operation table, not to the loop variable's own storage, so the click
      // handler can use it after the loop.
      const Operation* target = &op;
      QObject::connect(button, &QPushButton::clicked, tabs_, [this, target] { run(*target); });
    }
    pageLayout->addStretch();
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    // The rows wrap to the tab's width, so the page scrolls only down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabs_->addTab(scroll, Q(tab));
  }
  noteReaders();
}

// Looks first for the named control on any tab, then for a field of the same name and meaning on
// this tab, and creates one if neither exists. `created` is set just in the last case and tells
// the caller to lay the field out.
QWidget* OperationTabs::fieldFor(const ParamDecl& d, QWidget* parent, TabFields& tabFields, bool& created) {
  if (SharedControl(d)) {
    auto it = controls_.find(d.control);
    if (it != controls_.end()) return it->second;
  }
  // One name can have several fields here, one for each meaning, so all entries of the name are
  // tried.
  const auto [first, last] = tabFields.equal_range(d.name);
  for (auto it = first; it != last; ++it) {
    if (!SameMeaning(*it->second.decl, d)) continue;
    // The field found by meaning is also entered under the control's name, so later lookups by
    // control reach the same widget.
    if (SharedControl(d)) controls_[d.control] = it->second.widget;
    return it->second.widget;
  }
  created = true;
  QWidget* field;
  if (d.kind == ParamKind::Flag) {
    auto* box = new QCheckBox(Q(d.name), parent);
    box->setChecked(d.defaultValue == "true" || d.defaultValue == "1");
    field = box;
  } else {
    auto* edit = new QLineEdit(Q(d.defaultValue), parent);
    if (d.kind == ParamKind::Path && d.defaultValue.empty()) edit->setPlaceholderText("(ask)");
    edit->setMinimumWidth(d.kind == ParamKind::Path || d.kind == ParamKind::Text ? 160 : 60);
    field = edit;
  }
  field->setToolTip(Q(d.help + (d.control.empty() ? "" : " [" + d.control + "]")));
  if (SharedControl(d)) {
    field->setObjectName(Q(d.control));
    controls_[d.control] = field;
  }
  // The first declaration stands for the field when later ones are compared with it.
  tabFields.insert({d.name, {&d, field}});
  return field;
}

// A field read by several commands says so in its tip.
void OperationTabs::noteReaders() {
  // Groups commands by widget, since several commands may hold the same one; a field with a single
  // reader keeps its tip.
  std::map<QWidget*, std::vector<std::string>> readers;
  for (const auto& [command, fields] : fields_)
    for (const Field& f : fields) readers[f.widget].push_back(command);
  for (auto& [widget, commands] : readers) {
    if (commands.size() < 2) continue;
    std::string list;
    for (const std::string& c : commands) list += (list.empty() ? "" : ", ") + c;
    widget->setToolTip(widget->toolTip() + Q("\nread by: " + list));
  }
}

QWidget* OperationTabs::field(const std::string& command, const std::string& param) const {
  auto it = fields_.find(command);
  if (it == fields_.end()) return nullptr;
  for (const Field& f : it->second)
    if (f.decl->name == param) return f.widget;
  return nullptr;
}

QPushButton* OperationTabs::button(const std::string& command) const {
  auto it = buttons_.find(command);
  return it == buttons_.end() ? nullptr : it->second;
}

QWidget* OperationTabs::control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

std::string OperationTabs::value(const std::string& name) const { return WidgetValue(control(name)); }

// An unknown name gives a null widget, both casts fail and nothing happens. A check box is ticked
// by "true" alone; other text clears it.
void OperationTabs::setValue(const std::string& name, const std::string& value) {
  QWidget* w = control(name);
  if (auto* box = qobject_cast<QCheckBox*>(w)) box->setChecked(value == "true");
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(Q(value));
}

void OperationTabs::applyPresets(const Operation& op) {
  const auto preset = PresetFor(op.handler);
  if (preset.empty()) return;
  for (const auto& [name, v] : preset) setValue(name, std::to_string(v));
  QCoreApplication::processEvents();  // the boxes show the preset before the work starts
}

void OperationTabs::run(const Operation& op) {
  // Events can be handled before the work is over, for one in applyPresets, so a click arriving
  // then must not start a second operation.
  if (busy_) return;
  busy_ = true;
  tabs_->setEnabled(false);
  // Comes before the fields are read, so the preset numbers are part of the values passed on.
  applyPresets(op);
  std::map<std::string, std::string> given;
  for (const Field& f : fields_[op.command]) {
    const std::string v = WidgetValue(f.widget);
    // Compared as text with this command's own default: a box shared with a command of another
    // default starts at that one and is then passed on although nobody changed it. An emptied edit
    // is passed as an empty value.
    if (v != f.decl->defaultValue) given[f.decl->name] = v;
  }
  RunOperation(session_, op, given, fb_);
  tabs_->setEnabled(true);
  busy_ = false;
  // Called last, with the tabs enabled again, so the hook may switch off a single button.
  if (afterRun) afterRun(op);
}

}  // namespace tessaret
