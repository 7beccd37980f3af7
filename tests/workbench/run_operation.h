// Runs a workbench operation by its command name, as the command line does
// after its checks, with "." as the decimal separator.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/feedback.h"
#include "state/session.h"
#include "workbench/operation_table.h"

namespace tessaret::testing {

inline void RunOperation(Session& session, const std::string& command, std::map<std::string, std::string> given,
                         Feedback& fb) {
  const Operation* op = FindOperation(command);
  ASSERT_NE(op, nullptr) << command;
  op->run(session, Params(&op->params, std::move(given), {'.'}), fb);
}

}  // namespace tessaret::testing
