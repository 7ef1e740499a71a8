#include "talov7/view/text.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "view/cairo_canvas.hpp"

namespace talov7::ui {
namespace {

/// One face for Latin and Chinese keeps mixed lines even; the second has the symbols that it lacks.
constexpr const char* kSystemFamilies = "WenQuanYi Micro Hei,DejaVu Sans,sans-serif";

/// The Chinese face draws nothing for a few signs, and its quotation marks are as wide as an ideograph.
constexpr const char* kSignFamily = "DejaVu Sans";
constexpr std::u32string_view kSigns = U"℃℉\u212BⅤⅩ∼‾ǎǐǒǔǘǚǜˊˋ‘’“”…";

constexpr double kLeastFontSize = 1;
constexpr double kGreatestFontSize = 4096;

/// Beyond this many points a length does not fit Pango's integers, and counts as unlimited.
constexpr double kLongestLength = 1e6;

using Context = Owned<PangoContext, g_object_unref>;
using Layout = Owned<PangoLayout, g_object_unref>;

/// Nothing is fitted to pixels, so that a text measures the same at every scale.
Context makeContext() {
  const Owned<PangoFontMap, g_object_unref> fonts(pango_cairo_font_map_new());
  Context context(pango_font_map_create_context(fonts.get()));
  const Owned<cairo_font_options_t, cairo_font_options_destroy> options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context.get(), options.get());
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  return context;
}

int toUnits(double points) {
  return pango_units_from_double(points > 0 ? std::min(points, kLongestLength) : 0);
}

void setFont(PangoLayout* layout, const Font& font) {
  const Owned<PangoFontDescription, pango_font_description_free> description(pango_font_description_new());
  const double size = font.size > kLeastFontSize ? std::min(font.size, kGreatestFontSize) : kLeastFontSize;
  pango_font_description_set_family(description.get(),
                                    font.family.empty() ? kSystemFamilies : font.family.c_str());
  pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
  pango_layout_set_font_description(layout, description.get());
}

void setSignFont(PangoLayout* layout, const char* text) {
  const Owned<PangoAttrList, pango_attr_list_unref> attributes(pango_attr_list_new());
  for (const char* character = text; *character != 0; character = g_utf8_next_char(character)) {
    if (kSigns.find(g_utf8_get_char(character)) == std::u32string_view::npos) continue;
    PangoAttribute* family = pango_attr_family_new(kSignFamily);
    family->start_index = static_cast<guint>(character - text);
    family->end_index = static_cast<guint>(g_utf8_next_char(character) - text);
    pango_attr_list_insert(attributes.get(), family);
  }
  pango_layout_set_attributes(layout, attributes.get());
}

void setText(PangoLayout* layout, std::string text, const TextBox& box) {
  const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
  if (box.maxLines == 1) std::replace_if(text.begin(), text.end(), isBreak, ' ');
  const Owned<gchar, g_free> valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  pango_layout_set_text(layout, valid.get(), -1);
  setSignFont(layout, valid.get());
}

/// The height, in Pango's units, that lets in no more lines than the box allows.
int heightLimit(PangoLayout* layout, const TextBox& box) {
  if (box.maxLines <= 0) return toUnits(box.size.height);
  int lineHeight = 0;
  pango_layout_line_get_height(pango_layout_get_line_readonly(layout, 0), &lineHeight);
  return toUnits(std::min(box.size.height, pango_units_to_double(lineHeight) * (box.maxLines + 0.5)));
}

void fitInto(PangoLayout* layout, const TextBox& box) {
  pango_layout_set_height(layout, heightLimit(layout, box));
  pango_layout_set_width(layout, toUnits(box.size.width));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  if (box.alignment != TextAlignment::left && box.size.width < kLongestLength) {
    const bool centred = box.alignment == TextAlignment::center;
    pango_layout_set_alignment(layout, centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT);
  }
}

/// Lends the laid-out text to `use`. Pango's objects may be used by only one thread at a time.
template <typename Use>
auto withLayout(std::string_view text, const Font& font, const TextBox& box, Use use) {
  static Immortal<Guarded<Context>> shared(makeContext());
  return shared->with([&](const Context& context) {
    const Layout layout(pango_layout_new(context.get()));
    setFont(layout.get(), font);
    setText(layout.get(), std::string(text), box);
    fitInto(layout.get(), box);
    return use(layout.get());
  });
}

Size sizeOf(PangoLayout* layout) {
  PangoRectangle extent;
  pango_layout_get_extents(layout, nullptr, &extent);
  return {std::ceil(pango_units_to_double(extent.width)), std::ceil(pango_units_to_double(extent.height))};
}

Outline glyphsOf(PangoLayout* layout) {
  // Cairo leaves out glyphs beyond the edges of a surface, so this one has none.
  const Surface scratch(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr));
  const Cairo cairo(cairo_create(scratch.get()));
  pango_cairo_layout_path(cairo.get(), layout);
  const Owned<cairo_path_t, cairo_path_destroy> path(cairo_copy_path(cairo.get()));
  Outline glyphs;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const auto point = [&](int n) { return Point{path->data[i + n].point.x, path->data[i + n].point.y}; };
    switch (path->data[i].header.type) {
      case CAIRO_PATH_MOVE_TO:
        glyphs.moveTo(point(1));
        break;
      case CAIRO_PATH_LINE_TO:
        glyphs.lineTo(point(1));
        break;
      case CAIRO_PATH_CURVE_TO:
        glyphs.curveTo(point(1), point(2), point(3));
        break;
      case CAIRO_PATH_CLOSE_PATH:
        glyphs.close();
        break;
    }
  }
  return glyphs;
}

}  // namespace

Typeset typeset(std::string_view text, const Font& font, const TextBox& box) {
  if (text.empty()) return {};
  return withLayout(text, font, box, [](PangoLayout* layout) {
    return Typeset{glyphsOf(layout), sizeOf(layout),
                   pango_units_to_double(pango_layout_get_baseline(layout))};
  });
}

Size measureText(std::string_view text, const Font& font, const TextBox& box) {
  return text.empty() ? Size{} : withLayout(text, font, box, sizeOf);
}

}  // namespace talov7::ui
