#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "talov7/view/observable.hpp"
#include "talov7/view/view.hpp"
#include "talov7/widgets/canvas/config.hpp"

// The overlay's measurement items. The overlay computes no temperatures: the host reads an item's place in
// image pixels, asks the client, and writes the results back in whatever unit it likes. Other places and
// lengths are the overlay's points. Every field can be observed under its getter's name. Main thread.

#pragma GCC visibility push(default)
namespace talov7 {

class TQCanvasShaperView;

/// What every kind of item has.
class TQCanvasItemBase : public ui::Observable {
 public:
  /// By the exact class: `none` for this one and for a host's subclasses.
  TQCanvasShapeType shapeType() const;

  /// The custom name, or else the kind's letter and the item's number, such as "P1" or "R3".
  std::string tagName() const;

  /// From image pixels to overlay points; 0 along an axis whose image size is 0.
  Point imagePointToUIPoint(Point imagePoint) const;

  /// Of the outline and of a dot's tick marks.
  const ui::Color& mainColor() const { return mainColor_; }
  void setMainColor(const ui::Color& value) { assign("mainColor", mainColor_, value); }

  /// Of a line, rectangle or circle.
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double value) { assign("lineWidth", lineWidth_, value); }

  /// The label's look; without them it looks like any other label.
  const std::optional<ui::Color>& textColor() const { return textColor_; }
  void setTextColor(const std::optional<ui::Color>& value) { assign("textColor", textColor_, value); }
  const std::optional<ui::Font>& textFont() const { return textFont_; }
  void setTextFont(std::optional<ui::Font> value) { assign("textFont", textFont_, std::move(value)); }

  /// The place among the items of its kind, from 0; -1 once the user has deleted it or it was too small.
  std::int64_t index() const { return index_; }
  void setIndex(std::int64_t value) { assign("index", index_, value); }

  /// The thermal image's size in pixels.
  std::int64_t imageWidth() const { return imageWidth_; }
  void setImageWidth(std::int64_t value) { assign("imageWidth", imageWidth_, value); }
  std::int64_t imageHeight() const { return imageHeight_; }
  void setImageHeight(std::int64_t value) { assign("imageHeight", imageHeight_, value); }

  /// The size of the overlay, which covers that image exactly.
  std::int64_t contentWidth() const { return contentWidth_; }
  void setContentWidth(std::int64_t value) { assign("contentWidth", contentWidth_, value); }
  std::int64_t contentHeight() const { return contentHeight_; }
  void setContentHeight(std::int64_t value) { assign("contentHeight", contentHeight_, value); }

  /// The label, or a whole dot, is turned to stand upright in this orientation.
  DeviceOrientation orientation() const { return orientation_; }
  void setOrientation(DeviceOrientation value) { assign("orientation", orientation_, value); }

  /// A dot shows a new name at once, any other item when it is next drawn.
  const std::optional<std::string>& customName() const { return customName_; }
  void setCustomName(std::optional<std::string> value) {
    assign("customName", customName_, std::move(value));
  }

  /// Puts a dot's label to its right and keeps it inside the overlay.
  bool autoResizeLabel() const { return autoResizeLabel_; }
  void setAutoResizeLabel(bool value) { assign("autoResizeLabel", autoResizeLabel_, value); }

  /// Turns for the orientation at once instead of over 0.3 s.
  bool disableAnimated() const { return disableAnimated_; }
  void setDisableAnimated(bool value) { assign("disableAnimated", disableAnimated_, value); }

  /// What the result tables put after each temperature, and the captions before them.
  const std::optional<std::string>& tempUnit() const { return tempUnit_; }
  void setTempUnit(std::optional<std::string> value) { assign("tempUnit", tempUnit_, std::move(value)); }
  const std::optional<std::string>& resultMaxTempPre() const { return resultMaxTempPre_; }
  void setResultMaxTempPre(std::optional<std::string> value) {
    assign("resultMaxTempPre", resultMaxTempPre_, std::move(value));
  }
  const std::optional<std::string>& resultMinTempPre() const { return resultMinTempPre_; }
  void setResultMinTempPre(std::optional<std::string> value) {
    assign("resultMinTempPre", resultMinTempPre_, std::move(value));
  }
  const std::optional<std::string>& resultAverageTempPre() const { return resultAverageTempPre_; }
  void setResultAverageTempPre(std::optional<std::string> value) {
    assign("resultAverageTempPre", resultAverageTempPre_, std::move(value));
  }
  const std::optional<std::string>& resultPointTempPre() const { return resultPointTempPre_; }
  void setResultPointTempPre(std::optional<std::string> value) {
    assign("resultPointTempPre", resultPointTempPre_, std::move(value));
  }

  /// Keeps the user from moving and deleting the item.
  bool disableGesture() const { return disableGesture_; }
  void setDisableGesture(bool value) { assign("disableGesture", disableGesture_, value); }

  /// Makes the custom name the tag name even when there is none.
  bool enableCustomTagName() const { return enableCustomTagName_; }
  void setEnableCustomTagName(bool value) { assign("enableCustomTagName", enableCustomTagName_, value); }

  /// The view that draws the item, or null; the item does not own it.
  std::shared_ptr<TQCanvasShaperView> itemView() const { return itemView_.lock(); }
  void setItemView(std::weak_ptr<TQCanvasShaperView> value) {
    assign("itemView", itemView_, std::move(value));
  }

 protected:
  /// From overlay points to image pixels; 0 along an axis whose content size is 0.
  Point toImage(Point point) const;

 private:
  ui::Color mainColor_ = ui::colors::red;
  double lineWidth_ = 1;
  std::optional<ui::Color> textColor_;
  std::optional<ui::Font> textFont_;
  std::int64_t index_ = 0;
  std::int64_t imageWidth_ = 0;
  std::int64_t imageHeight_ = 0;
  std::int64_t contentWidth_ = 0;
  std::int64_t contentHeight_ = 0;
  DeviceOrientation orientation_ = DeviceOrientation::portrait;
  std::optional<std::string> customName_;
  bool autoResizeLabel_ = false;
  bool disableAnimated_ = false;
  std::optional<std::string> tempUnit_;
  std::optional<std::string> resultMaxTempPre_;
  std::optional<std::string> resultMinTempPre_;
  std::optional<std::string> resultAverageTempPre_;
  std::optional<std::string> resultPointTempPre_;
  bool disableGesture_ = false;
  bool enableCustomTagName_ = false;
  std::weak_ptr<TQCanvasShaperView> itemView_;
};

/// A point. It also describes a marker, and where a line or box is hottest or coldest.
class TQCanvasItemDot : public TQCanvasItemBase {
 public:
  /// `point` in image pixels.
  Point imagePoint() const { return toImage(point_); }

  /// The centre.
  Point point() const { return point_; }
  void setPoint(Point value) { assign("point", point_, value); }

  /// The ring's diameter, despite the name.
  double radius() const { return radius_; }
  void setRadius(double value) { assign("radius", radius_, value); }

  /// Shifts the label from the dot's top-right corner, unless `autoResizeLabel` places it.
  Point textOffset() const { return textOffset_; }
  void setTextOffset(Point value) { assign("textOffset", textOffset_, value); }

  float pointTemp() const { return pointTemp_; }
  void setPointTemp(float value) { assign("pointTemp", pointTemp_, value); }

  /// Fills the ring, or a target's inner disc.
  const std::optional<ui::Color>& centerPointColor() const { return centerPointColor_; }
  void setCenterPointColor(const std::optional<ui::Color>& value) {
    assign("centerPointColor", centerPointColor_, value);
  }

  /// The four tick marks around the ring; a length of 0 stands for 4.
  bool hideArrow() const { return hideArrow_; }
  void setHideArrow(bool value) { assign("hideArrow", hideArrow_, value); }
  float arrowLength() const { return arrowLength_; }
  void setArrowLength(float value) { assign("arrowLength", arrowLength_, value); }

  /// Draws a hollow ring around a disc.
  bool isTarget() const { return isTarget_; }
  void setIsTarget(bool value) { assign("isTarget", isTarget_, value); }

  /// Shown in place of the ring.
  const std::optional<Image>& iconImage() const { return iconImage_; }
  void setIconImage(std::optional<Image> value) { assign("iconImage", iconImage_, std::move(value)); }

 private:
  Point point_;
  double radius_ = 10;
  Point textOffset_;
  float pointTemp_ = 0;
  std::optional<ui::Color> centerPointColor_;
  bool hideArrow_ = false;
  float arrowLength_ = 0;
  bool isTarget_ = false;
  std::optional<Image> iconImage_;
};

/// A line, and the base of the items that fill a box.
class TQCanvasItemLine : public TQCanvasItemBase {
 public:
  /// The two ends in image pixels.
  Point lineImageStartPoint() const { return toImage(startPoint_); }
  Point lineImageEndPoint() const { return toImage(endPoint_); }

  /// The box's top-left and bottom-right corners and its size, in image pixels.
  Point rectImageStartPoint() const;
  Point rectImageEndPoint() const;
  float areaWidth() const;
  float areaHeight() const;

  /// The two ends, or two opposite corners of a rectangle's or circle's box.
  Point startPoint() const { return startPoint_; }
  void setStartPoint(Point value) { assign("startPoint", startPoint_, value); }
  Point endPoint() const { return endPoint_; }
  void setEndPoint(Point value) { assign("endPoint", endPoint_, value); }

  /// Shows at the tables' next layout, so write it before the extremes.
  float averageTemp() const { return averageTemp_; }
  void setAverageTemp(float value) { assign("averageTemp", averageTemp_, value); }

  /// The host's own markers for the extremes, shown in place of the discs.
  const std::shared_ptr<ui::View>& minTempDotView() const { return minTempDotView_; }
  void setMinTempDotView(std::shared_ptr<ui::View> value) {
    assign("minTempDotView", minTempDotView_, std::move(value));
  }
  const std::shared_ptr<ui::View>& maxTempDotView() const { return maxTempDotView_; }
  void setMaxTempDotView(std::shared_ptr<ui::View> value) {
    assign("maxTempDotView", maxTempDotView_, std::move(value));
  }

  /// The extremes: a dot's `point`, `mainColor` and `radius` make the marker and its `pointTemp` the table
  /// row. The key paths "minTempDot.point" and "maxTempDot.point" report a new dot as well as a moved one.
  const std::shared_ptr<TQCanvasItemDot>& minTempDot() const { return minimum_.dot; }
  void setMinTempDot(std::shared_ptr<TQCanvasItemDot> dot);
  const std::shared_ptr<TQCanvasItemDot>& maxTempDot() const { return maximum_.dot; }
  void setMaxTempDot(std::shared_ptr<TQCanvasItemDot> dot);

 private:
  struct Extreme {
    std::shared_ptr<TQCanvasItemDot> dot;
    notifications::Subscription moves;
  };

  void setExtreme(Extreme& extreme, std::shared_ptr<TQCanvasItemDot> dot, std::string_view keyPath,
                  std::string_view pointPath);

  Point startPoint_;
  Point endPoint_;
  float averageTemp_ = 0;
  std::shared_ptr<ui::View> minTempDotView_;
  std::shared_ptr<ui::View> maxTempDotView_;
  Extreme minimum_;
  Extreme maximum_;
};

class TQCanvasItemRect : public TQCanvasItemLine {};

/// As wide as its box, whose top edge it touches.
class TQCanvasItemCircle : public TQCanvasItemLine {};

}  // namespace talov7
#pragma GCC visibility pop
