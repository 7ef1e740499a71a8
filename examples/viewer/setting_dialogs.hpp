#pragma once

#include <talov7/client/setting_item.hpp>

#include "style.hpp"

namespace viewer {

/// Shows the editor or the text behind a row that has no page. `stored` is called after a new value.
void showDialog(const TQSettingItem& row, const Task& stored);

}  // namespace viewer
