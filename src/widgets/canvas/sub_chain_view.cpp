#include "talov7/widgets/canvas/sub_chain_view.hpp"

#include <string_view>
#include <typeinfo>

#include "talov7/widgets/canvas/result_view.hpp"
#include "talov7/widgets/isotherm/isother_view.hpp"

namespace talov7 {
namespace {

template <typename Class>
bool isA(const ui::View& view) {
  return dynamic_cast<const Class*>(&view) != nullptr;
}

/// The class is the host's, so only its name is known. A mangled name ends with the length and the plain
/// name, followed by an E if the class is in a namespace.
bool isPicker(const ui::View& view) {
  std::string_view name = typeid(view).name();
  if (name.ends_with('E')) name.remove_suffix(1);
  return name.ends_with("23KWIsotherTempPickerView");
}

bool isOpaque(const ui::View& view) {
  return !view.hidden() && view.alpha() == 1;
}

/// The first answer that `ask` has for a subview, from front to back.
template <typename Ask>
ui::View* firstAnswer(const ui::View& parent, Ask ask) {
  const auto views = parent.subviews();
  for (auto view = views.rbegin(); view != views.rend(); ++view) {
    if (ui::View* answer = ask(**view)) return answer;
  }
  return nullptr;
}

}  // namespace

ui::View* TQSubChainView::hitTest(Point point) {
  if (hidden()) return nullptr;
  return firstAnswer(*this, [&](ui::View& view) {
    if (!isA<TQTempResultContainerView>(view)) return view.hitTest(convertTo(point, &view));
    return firstAnswer(view, [&](ui::View& child) { return hitTestInContainer(child, point); });
  });
}

ui::View* TQSubChainView::hitTestInContainer(ui::View& child, Point point) const {
  const bool isSlider = isA<TQIsotherView>(child);
  if (!isOpaque(child) || !(isSlider || isPicker(child) || isA<ui::TableView>(child))) return nullptr;
  if (ui::View* hit = pointTransferToSubView(child, point)) return hit;
  // The slider's handles reach beyond their bounds.
  return isSlider ? child.hitTest(convertTo(point, &child)) : nullptr;
}

ui::View* TQSubChainView::pointTransferToSubView(ui::View& view, Point point) const {
  return firstAnswer(view, [&](ui::View& subview) -> ui::View* {
    const Point inside = convertTo(point, &subview);
    if (!subview.pointInside(inside)) return nullptr;
    ui::View* hit = subview.hitTest(inside);
    return hit != nullptr && isOpaque(view) ? hit : &view;
  });
}

}  // namespace talov7
