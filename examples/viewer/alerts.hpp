#pragma once

// The viewer's questions and messages. Each goes away when it is answered.

#include <functional>
#include <string>

#include "style.hpp"

namespace viewer {

void tell(const std::string& title, const std::string& message, Task acknowledged = {});

/// Runs `action` unless the user cancels.
void confirm(Text title, Text message, Text verb, Task action);

struct Quantity {
  double value = 0;
  double least = 0;
  double most = 0;
  double step = 1;
  std::string unit;
};

/// Lets the user step the value up and down, and hands it to `store` unless the user cancels.
void editQuantity(const std::string& title, const Quantity& quantity, std::function<void(double)> store);

}  // namespace viewer
