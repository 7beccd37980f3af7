// The developer tabs, generated from the operation table: one button per
// operation under its tab and group, with an edit box or check box per
// parameter. A parameter that names a control ("ED_mag", "CB_128") is one
// widget shared by every operation that reads that control; within a tab,
// a parameter that several operations declare alike (same name, kind,
// range, choices, default and meaning) is one field too, read by each.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/qt_feedback.h"
#include "state/session.h"
#include "workbench/operation.h"

class QPushButton;
class QTabWidget;
class QWidget;

namespace tessaret {

// The tabs of the page control, in the window's order; operations of other
// tabs get tabs of their own after these.
extern const std::vector<std::string> kWorkbenchTabs;

class OperationTabs {
 public:
  OperationTabs(const std::vector<Operation>& operations, Session& session, QtFeedback& fb, QWidget* parent);

  QTabWidget* widget() const { return tabs_; }
  QPushButton* button(const std::string& command) const;
  // The shared control of that name (an edit box or a check box), or null.
  QWidget* control(const std::string& name) const;
  // Its value as a parameter reads it: the text, or "true"/"false".
  std::string value(const std::string& control) const;
  // The field a command reads its parameter from, or null.
  QWidget* field(const std::string& command, const std::string& param) const;
  void setValue(const std::string& control, const std::string& value);

  // Runs the operation with the values the widgets hold (a value equal to
  // the default counts as not given). Errors are shown as the generic
  // error report; the tabs are disabled meanwhile, so a click during the
  // events an operation lets through cannot start a second one.
  void run(const Operation& op);
  // Runs after every operation (labels, redraws).
  std::function<void(const Operation&)> afterRun;

 private:
  struct Field {
    const ParamDecl* decl;
    QWidget* widget;
  };
  // Fields of one tab by parameter name, for the operations that follow.
  using TabFields = std::multimap<std::string, Field>;
  QWidget* fieldFor(const ParamDecl& d, QWidget* parent, TabFields& tabFields, bool& created);
  void noteReaders();
  void applyPresets(const Operation& op);

  Session& session_;
  QtFeedback& fb_;
  QTabWidget* tabs_;
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, std::vector<Field>> fields_;  // by command
  std::map<std::string, QPushButton*> buttons_;
  bool busy_ = false;
};

// Value of an edit box or check box as a parameter reads it.
std::string WidgetValue(const QWidget* widget);

}  // namespace tessaret
