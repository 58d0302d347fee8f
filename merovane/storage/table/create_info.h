// The field and tag descriptions of a table being created, with the texts they point to.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/xbase/engine.h"
#include "storage/table/codebase_tb.h"

namespace merovane {

struct CodeBaseTB::CreateInfo {
  // Each ends with the empty entry the engine stops at.
  std::vector<platform::xbase::FIELD4INFO> fields;
  std::vector<platform::xbase::TAG4INFO> tags;
  // The texts the descriptions point to; a deque keeps them in place as it grows.
  std::deque<std::string> texts;

  const char* Keep(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }
};

}  // namespace merovane
