#pragma once

#include <utility>
#include <vector>

#include "harness/harness.hpp"
#include "harness/ui.hpp"
#include "talov7/widgets/canvas/canvas.hpp"
#include "talov7/widgets/canvas/sub_chain_view.hpp"

namespace talov7::test {

using Kind = TQCanvasShapeType;
using Ends = std::pair<Point, Point>;

inline Ends endsOf(const TQCanvasItemLine& item) {
  return {item.startPoint(), item.endPoint()};
}

/// A marker, or an extreme of a line or box.
inline std::shared_ptr<TQCanvasItemDot> makeDot(Point point, const ui::Color& color = ui::colors::red,
                                                float temperature = 0) {
  auto dot = std::make_shared<TQCanvasItemDot>();
  dot->setPoint(point);
  dot->setMainColor(color);
  dot->setPointTemp(temperature);
  return dot;
}

/// An overlay of 384 x 512 points on a black picture of 192 x 256 pixels, off the window's corner. It keeps
/// three items of a kind and shows no tables, which would take the touches in its top-left corner.
class Overlay : public testing::Test {
 protected:
  Overlay() {
    Clock::drive();
    config->contentWidth = 384;
    config->contentHeight = 512;
    config->imageWidth = 192;
    config->imageHeight = 256;
    config->borderWidth = 2;
    config->tempPointRadius = 10;
    config->disableMeasureResultView = true;
    picture->setBackgroundColor(ui::colors::black);
    canvas->setConfiger(config)->switchDrawType(TQCanvasDrawType::multiple)->addSuperview(*picture);
    canvas->setCanvasChanged([this](bool drawing) { changes.push_back(drawing); });
  }

  /// Chooses the kind and drags. The answer is the newest item of that kind, or null.
  template <typename Item = TQCanvasItemLine>
  std::shared_ptr<Item> draw(Kind kind, Point from, Point to) {
    canvas->switchShapeType(kind);
    drag(view, from, to);
    return newest<Item>(kind);
  }

  std::shared_ptr<TQCanvasItemDot> placeDot(Point point) {
    canvas->switchShapeType(Kind::dot);
    tap(view, point);
    return newest<TQCanvasItemDot>(Kind::dot);
  }

  template <typename Item>
  std::shared_ptr<Item> newest(Kind kind) const {
    const auto list = view.items().find(kind);
    if (list == view.items().end() || list->second.empty()) return nullptr;
    return std::static_pointer_cast<Item>(list->second.back()->item());
  }

  /// What the labels on the overlay read, from back to front.
  std::vector<std::string> names() {
    std::vector<std::string> texts;
    for (const auto& label : shownViews<ui::Label>(view)) texts.push_back(label->text());
    return texts;
  }

  /// What `canvasChanged` has reported since the previous call.
  std::vector<bool> takeChanges() { return std::exchange(changes, {}); }

  const std::shared_ptr<ui::Window> window = showWindow({420, 580});
  const std::shared_ptr<TQSubChainView> picture = addView<TQSubChainView>(*window, {16, 40, 384, 512});
  const std::shared_ptr<TQCanvasConfig> config = std::make_shared<TQCanvasConfig>();
  const std::shared_ptr<TQCanvas> canvas = TQCanvas::create();
  TQCanvasView& view = *canvas->canvasView();
  std::vector<bool> changes;
};

}  // namespace talov7::test
