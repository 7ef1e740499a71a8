#pragma once

#include <string>

#include "talov7/log/message.hpp"

namespace talov7 {

/// "2024-03-05 14:07:09" in local time, then the separator and three digits of milliseconds.
std::string localTimeText(KWLogMessage::Timestamp time, char separator);

}  // namespace talov7
