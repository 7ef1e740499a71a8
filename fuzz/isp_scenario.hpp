#pragma once

// A scenario is a text with one step on each line: a verb and its arguments. Some verbs change the geometry
// and the shipped files. The ISP is set up from the result, and the other verbs then use it, in their order.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "talov7/platform/data.hpp"

namespace talov7::fuzz {

/// What an argument is, so that likely ones can be made up.
enum class Argument { key, section, json, table, offset, count, side, sample, small, real, text };

struct VerbShape {
  const char* name;
  int weight;  ///< How often it is worth trying, relative to the others.
  std::vector<Argument> arguments;
};

std::vector<VerbShape> verbShapes();
std::vector<std::string> tableNames();
const std::vector<std::string>& configurationKeys();

/// Plays any text, skipping the lines that it does not know, and releases the ISP.
void play(std::string_view scenario);

}  // namespace talov7::fuzz
