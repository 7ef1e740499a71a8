/*
 * Parses dotted version text into four numbers and fits a sign to a fixed number of characters.
 */
#include <cstdlib>

#include "kjpeg/text_field.hpp"
#include "talov7/kjpeg/accessors.hpp"

namespace talov7 {

std::optional<std::array<std::int64_t, 4>> TQDataChecker::isDataVersion(
    std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::array<std::int64_t, 4> numbers{};
  for (std::int64_t& number : numbers) {
    const std::size_t dot = text->find('.');
    number = std::strtoll(std::string(text->substr(0, dot)).c_str(), nullptr, 10);
    // Missing parts stay 0, so "1.2" gives 1, 2, 0, 0; a dot after the fourth part gives nothing.
    if (dot == std::string_view::npos) return numbers;
    text->remove_prefix(dot + 1);
  }
  return std::nullopt;
}

std::optional<std::string> TQDataChecker::checkSign(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string sign;
  std::size_t missing = sizeof kjpeg::Kjpeg_AllData_t::kjpeg_sign;
  for (const char byte : *text) {
    // Continuation bytes are not counted, so `missing` measures characters and none is split.
    if (!kjpeg::isContinuation(byte)) {
      if (missing == 0) break;
      --missing;
    }
    sign += byte;
  }
  return sign.append(missing, ' ');
}

}  // namespace talov7
