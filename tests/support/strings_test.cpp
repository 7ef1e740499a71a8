/*
 * Pins down which names are accepted, how an extension is cut off and what the digest covers.
 */
#include "talov7/support/strings.hpp"

#include <gmock/gmock.h>

namespace talov7 {
namespace {

using namespace std::string_view_literals;

TEST(Strings, NamesAreShortAndOfPlainCharacters) {
  // The limit of 16 counts characters, not bytes: the sixteen Chinese ones take 48 bytes in UTF-8.
  for (const char* name :
       {"a", "Boiler room #2", "0123456789abcdef", "一二三四五六七八九十一二三四五六", "配电柜（东）"}) {
    EXPECT_TRUE(checkNameValidate(name)) << name;
  }
  // The last two are malformed UTF-8: a sequence cut short and an overlong one.
  for (const char* name : {"", "0123456789abcdefg", "a/b", "it's", "🔥", "a\n", "\xE4\xB8", "\xE0\x81\x81"}) {
    EXPECT_FALSE(checkNameValidate(name)) << name;
  }
}

TEST(Strings, TheExtensionGoesAndItsDotStays) {
  EXPECT_EQ(fileNameWithoutExtension("a.b.jpg"), "a.b.");
  EXPECT_EQ(fileNameWithoutExtension(".hidden"), ".");
  EXPECT_EQ(fileNameWithoutExtension("README"), std::nullopt);
}

TEST(Strings, DigestsMatchRfc1321AndEndAtAZeroByte) {
  EXPECT_EQ(MD5String({}), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(MD5String("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // The sv suffix keeps the zero byte in the argument; a plain literal would end there by itself.
  EXPECT_EQ(MD5String("abc\0_def"sv), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
}  // namespace talov7
