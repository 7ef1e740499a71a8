#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "talov7/view/color.hpp"
#include "talov7/view/outline.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// A typeface at a size in points. Characters that it lacks come from another installed one.
struct Font {
  std::string family;  ///< Empty for the system font.
  double size = 17;
  bool bold = false;

  static Font system(double size) { return {{}, size, false}; }
  static Font boldSystem(double size) { return {{}, size, true}; }

  /// The installed font that is most like the named one.
  static Font named(std::string family, double size) { return {std::move(family), size, false}; }

  bool operator==(const Font&) const = default;
};

/// A UTF-8 text with its look.
struct StyledText {
  std::string text;
  Font font;
  Color color = colors::black;

  bool operator==(const StyledText&) const = default;
};

enum class TextAlignment { left, center, right };

inline constexpr double kUnlimited = std::numeric_limits<double>::max();

/// The room for a text. Lines wrap at its width, and what does not fit gives way to an ellipsis; the first
/// line always shows.
struct TextBox {
  Size size{kUnlimited, kUnlimited};
  int maxLines = 0;  ///< 0 for any number. With 1, line breaks count as spaces.
  TextAlignment alignment = TextAlignment::left;

  bool operator==(const TextBox&) const = default;
};

/// A text turned into shapes, which are sharp at any scale. Positions count from the box's top-left corner.
struct Typeset {
  Outline glyphs;
  Size size;
  double baseline = 0;  ///< Of the first line.
};

/// Bytes that are not UTF-8 show as replacement characters. Any thread.
Typeset typeset(std::string_view text, const Font& font, const TextBox& box = {});

/// The size that the text takes in the box, rounded up to whole points; zero for an empty text. Any thread.
Size measureText(std::string_view text, const Font& font, const TextBox& box = {});

}  // namespace talov7::ui
#pragma GCC visibility pop
