#include "talov7/support/strings.hpp"

#include <md5.h>

#include <cstdint>

#include "platform/text.hpp"

namespace talov7 {
namespace {

constexpr std::size_t kLongestName = 16;

// A nine-key Chinese keyboard shows the circled digits while a word is being composed.
constexpr std::u16string_view kNamePunctuation = u" _,.?:;()!{}<>#*-+=，。、？：；（）！➋➌➍➎➏➐➑➒";

bool isNameCharacter(char16_t c) {
  const auto within = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
  return within(u'a', u'z') || within(u'A', u'Z') || within(u'0', u'9') || within(u'一', u'龥') ||
         kNamePunctuation.find(c) != std::u16string_view::npos;
}

/// Takes the first character off the text. Every name character has one byte or three in UTF-8, so any
/// other sequence gives nothing.
std::optional<char16_t> takeCharacter(std::string_view& text) {
  const auto byte = [&](std::size_t i) -> unsigned { return static_cast<std::uint8_t>(text[i]); };
  const bool ascii = byte(0) < 0x80;
  if (!ascii && (text.size() < 3 || byte(0) >> 4 != 0xE || byte(1) >> 6 != 2 || byte(2) >> 6 != 2)) {
    return std::nullopt;
  }
  const unsigned code = ascii ? byte(0) : (byte(0) & 0xF) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  if (!ascii && code < 0x800) return std::nullopt;  // An overlong form.
  text.remove_prefix(ascii ? 1 : 3);
  return static_cast<char16_t>(code);
}

}  // namespace

bool checkNameValidate(std::string_view name) {
  std::size_t length = 0;
  for (; !name.empty(); ++length) {
    if (!isNameCharacter(takeCharacter(name).value_or(0))) return false;
  }
  return length > 0 && length <= kLongestName;
}

std::optional<std::string> fileNameWithoutExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return std::string(name.substr(0, dot + 1));
}

std::string MD5String(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::uint8_t digest[MD5_DIGEST_LENGTH];
  MD5Final(digest, &context);

  std::string digits;
  for (const std::uint8_t byte : digest) digits += formatText("%02X", byte);
  return digits;
}

}  // namespace talov7
