#include "picture.hpp"

#include <algorithm>
#include <cmath>

#include <talov7/widgets/canvas/shaper_view.hpp>

namespace viewer {
namespace {

void keepLegible(TQCanvasItemBase& item) {
  // A point's name gives way at the picture's edges, once the item knows which way is up.
  if (!item.autoResizeLabel()) {
    item.setAutoResizeLabel(true);
    item.setOrientation(DeviceOrientation::portrait);
  }

  // The hottest things are nearly white, and so are the items: a dark rim sets them off.
  constexpr ui::Shadow kRim{.opacity = 1, .radius = 1.5};
  const auto view = item.itemView();
  if (view) view->setShadow(kRim);
  if (view && view->label()) view->label()->setShadow(kRim);
}

}  // namespace

Picture::Picture() {
  imageView_->setClipsToBounds(true);
  canvas_->switchDrawType(TQCanvasDrawType::multiple)->addSuperview(*imageView_);

  // White text needs a darker ground than the tables' own when the palette is a light one.
  TQCanvasView& overlay = *canvas_->canvasView();
  overlay.layoutResultViews();
  for (const auto& table : overlay.tempResultContainerView()->subviews()) {
    table->setBackgroundColor(ui::colors::black.withAlpha(0.55));
  }

  // An item that has just been drawn or moved must not wait for its temperatures.
  canvas_->setCanvasChanged([this](bool drawing) {
    if (!drawing) measureItems();
  });
}

void Picture::show(const Frame& frame) {
  const auto& config = canvas_->config();
  if (!config || config->imageWidth != frame.image.width()) fitTo(frame.image);
  frame_ = frame;
  imageView_->setImage(frame.image);
  setHidden(false);
}

void Picture::showNothing() {
  frame_.reset();
  setHidden(true);
}

void Picture::fitTo(const Image& image) {
  const double zoom = std::min(bounds().width / image.width(), bounds().height / image.height());
  const Size size{std::floor(zoom * image.width()), std::floor(zoom * image.height())};
  imageView_->setFrame(
      bounds().inset((bounds().width - size.width) / 2, (bounds().height - size.height) / 2));

  canvas_->clearAllViews();
  canvas_->setConfiger(std::make_shared<TQCanvasConfig>(TQCanvasConfig{
      .contentWidth = static_cast<std::int64_t>(size.width),
      .contentHeight = static_cast<std::int64_t>(size.height),
      .borderWidth = 2,
      .labelColor = ui::colors::white,
      .labelFont = ui::Font::boldSystem(14),
      .tempPointRadius = 10,
      .imageWidth = image.width(),
      .imageHeight = image.height(),
  }));
}

void Picture::measureItems() {
  if (!frame_) return;
  for (const auto& item : canvas_->items()) {
    keepLegible(*item);
    measure(*item, *frame_);
  }
}

void Picture::setItemsHidden(bool hidden) {
  canvas_->canvasView()->setHidden(hidden);
  canvas_->canvasView()->tempResultContainerView()->setHidden(hidden);
}

}  // namespace viewer
