/*
 * Builds a small table of fake commands, hands it to OperationTabs and checks which same-named
 * parameters end up as one input field. The fixture creates the table and the tabs afresh for each
 * test, and each command's run function notes in a shared map which values it was given. One test
 * compares field widgets by address; the other types into fields, clicks the buttons and reads the
 * map.
 */
#include "gui/operation_tabs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "gui_fixture.h"

namespace tessaret {
namespace {

// A small table: parameters declared alike by several commands of a tab,
// and ones that differ in kind, range, default or meaning.
struct SharedFields : ::testing::Test {
  Session session;
  QtFeedback fb{FeedbackWidgets{}};
  // Maps command to parameter to text. A parameter that was not given has no entry, so a missing
  // key is itself a result the tests check.
  std::map<std::string, std::map<std::string, std::string>> received;  // by command
  std::vector<Operation> ops;
  std::unique_ptr<OperationTabs> tabs;

  // The application object comes first because Qt widgets need one. The tabs are built last, once
  // the table holds its five commands.
  void SetUp() override {
    testing::App();
    const ParamDecl lon{"center-lon", ParamKind::Number, "-114", "", "centre longitude", kLongitudes};
    const ParamDecl lonWhole{"center-lon", ParamKind::Integer, "-114", "", "centre longitude", kLongitudes};
    const ParamDecl name{"name", ParamKind::Text, "N40", "", "export name"};
    const ParamDecl otherName{"name", ParamKind::Text, "theater", "", "export name"};
    const ParamDecl count{"count", ParamKind::Integer, "5", "", "passes", ValueRange(0, 10)};
    const ParamDecl wideCount{"count", ParamKind::Integer, "5", "", "passes", ValueRange(0, 99)};
    // These two differ only in their description and get separate fields. The two mesh
    // declarations below also differ in description, but they share the default t:\custom.mesh and
    // become one field.
    const ParamDecl lakes{"output", ParamKind::Path, "", "", "the tile's lake file"};
    const ParamDecl repaired{"output", ParamKind::Path, "", "", "the repaired tile"};
    const ParamDecl mesh{"output", ParamKind::Path, "t:\\custom.mesh", "", "the mesh to create"};
    const ParamDecl sameMesh{"output", ParamKind::Path, "t:\\custom.mesh", "", "the mesh to write into"};
    add("first", "Chain", {lon, name, count, lakes});
    add("second", "Chain", {lon, name, wideCount, repaired});
    add("third", "Chain", {lonWhole, name, mesh});
    add("fourth", "Chain", {otherName, sameMesh});
    add("elsewhere", "Other", {name});
    tabs = std::make_unique<OperationTabs>(ops, session, fb, nullptr);
  }
  void add(const std::string& command, const std::string& tab, std::vector<ParamDecl> params) {
    Operation op;
    op.command = op.caption = op.handler = command;
    op.tab = tab;
    op.params = std::move(params);
    // The command name is captured by value because the reference parameter is gone by the time a
    // button is clicked. The fixture is captured by pointer and must outlive the operations.
    op.run = [this, command](Session&, const Params& p, Feedback&) {
      auto& got = received[command];
      // A parameter under another name would not be recorded until it is added to this list.
      for (const char* n : {"center-lon", "name", "count", "output"})
        if (p.given(n)) got[n] = p.text(n);
    };
    ops.push_back(std::move(op));
  }
  // Finds a tab by its caption and returns the content inside its scroll area. Callers use the
  // result unchecked, so the caption must exist.
  QWidget* page(const std::string& tab) const {
    QTabWidget* w = tabs->widget();
    for (int i = 0; i < w->count(); ++i)
      if (w->tabText(i).toStdString() == tab) return qobject_cast<QScrollArea*>(w->widget(i))->widget();
    return nullptr;
  }
  void type(const std::string& command, const std::string& param, const char* text) {
    auto* edit = qobject_cast<QLineEdit*>(tabs->field(command, param));
    // A failed assertion leaves just this helper; the calling test goes on.
    ASSERT_NE(edit, nullptr) << command << " " << param;
    edit->setText(text);
  }
};

// Chain has 13 declarations (4 + 4 + 3 + 2) but 9 fields: sharing saves one longitude, two names
// and one output.
TEST_F(SharedFields, AParameterDeclaredAlikeIsOneFieldOfItsTab) {
  const struct {
    const char* a;
    const char* b;
    const char* param;
    bool same;
  } cases[] = {
      {"first", "second", "center-lon", true},   {"first", "third", "center-lon", false},  // kind differs
      {"first", "second", "name", true},         {"first", "third", "name", true},
      {"first", "fourth", "name", false},        // default differs
      {"first", "second", "count", false},       // range differs
      {"first", "elsewhere", "name", false},     // another tab
      {"first", "second", "output", false},      // another file
      {"third", "fourth", "output", true},       // the same default file
  };
  for (const auto& c : cases) {
    QWidget* a = tabs->field(c.a, c.param);
    QWidget* b = tabs->field(c.b, c.param);
    // Checked before the comparison, since two null pointers would count as the same field.
    ASSERT_TRUE(a && b) << c.a << " " << c.b << " " << c.param;
    EXPECT_EQ(a == b, c.same) << c.a << " " << c.b << " " << c.param;
  }
  // Shown once: two longitudes, two names, two counts, three outputs.
  EXPECT_EQ(page("Chain")->findChildren<QLineEdit*>().size(), 9);
  EXPECT_EQ(page("Other")->findChildren<QLineEdit*>().size(), 1);
  const std::string tip = tabs->field("first", "name")->toolTip().toStdString();
  // The tooltip lists the sharing commands in table order; the fourth is absent because it has its
  // own name field.
  EXPECT_NE(tip.find("read by: first, second, third"), std::string::npos) << tip;
}

TEST_F(SharedFields, AValueTypedOnceReachesEveryCommandThatReadsIt) {
  type("first", "center-lon", "12.5");
  type("second", "name", "N41");
  type("second", "count", "7");
  type("first", "output", "lakes.txt");
  type("fourth", "output", "t:\\other.mesh");
  for (const char* command : {"first", "second", "third", "fourth", "elsewhere"}) tabs->button(command)->click();

  using Values = std::map<std::string, std::string>;
  // No count appears here although the field shows its default 5: a value nobody typed is not
  // reported as given.
  EXPECT_EQ(received["first"], (Values{{"center-lon", "12.5"}, {"name", "N41"}, {"output", "lakes.txt"}}));
  EXPECT_EQ(received["second"], (Values{{"center-lon", "12.5"}, {"name", "N41"}, {"count", "7"}}))
      << "another file's path is not written over";
  EXPECT_EQ(received["third"], (Values{{"name", "N41"}, {"output", "t:\\other.mesh"}}))
      << "whole degrees keep their own field";
  EXPECT_EQ(received["fourth"], (Values{{"output", "t:\\other.mesh"}})) << "another default, another name field";
  EXPECT_TRUE(received["elsewhere"].empty()) << "another tab, another field";
}

}  // namespace
}  // namespace tessaret
