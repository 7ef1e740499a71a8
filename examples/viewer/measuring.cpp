#include "measuring.hpp"

#include <cmath>

#include <talov7/client/client.hpp>
#include <talov7/widgets/canvas/shaper_view.hpp>

namespace viewer {
namespace {

using Response = std::optional<TQTempMeasureResponse>;

Response queryPoint(const Frame& frame, Point point) {
  return TQClient::client().getPointTempWithImagePoint(point, frame.image.width(), frame.image.height(),
                                                       frame.temperatures.samples());
}

Response queryLine(const Frame& frame, Point start, Point end) {
  return TQClient::client().getLineTempWithImageStartPoint(
      start, end, frame.image.width(), frame.image.height(), frame.temperatures.samples());
}

Response queryRect(const Frame& frame, Point start, Point end) {
  return TQClient::client().getRectTempWithImageStartPoint(
      start, end, frame.image.width(), frame.image.height(), frame.temperatures.samples());
}

/// The client has no query for a disc, so this one puts it together from its rows.
Response queryDisc(const Frame& frame, Point center, double radius) {
  Response disc;
  double sum = 0;
  double pixels = 0;
  for (int y = static_cast<int>(center.y - radius); y < center.y + radius; ++y) {
    const double height = y + 0.5 - center.y;
    const double reach = std::sqrt(std::max(radius * radius - height * height, 0.0));
    const Point start{std::round(center.x - reach), 1.0 * y};
    const Point end{std::min(std::round(center.x + reach), frame.image.width() - 1.0), y + 1.0};
    const Response row = end.x > start.x ? queryRect(frame, start, end) : std::nullopt;
    if (!row) continue;
    if (!disc) disc = row;
    if (row->maxTemp > disc->maxTemp) {
      disc->maxTemp = row->maxTemp;
      disc->maxCor = row->maxCor;
    }
    if (row->minTemp < disc->minTemp) {
      disc->minTemp = row->minTemp;
      disc->minCor = row->minCor;
    }
    sum += row->averageTemp.value_or(0) * (end.x - start.x);
    pixels += end.x - start.x;
  }
  if (disc) disc->averageTemp = static_cast<float>(sum / pixels);
  return disc;
}

Response query(const TQCanvasItemLine& item, const Frame& frame) {
  if (item.shapeType() == TQCanvasShapeType::line) {
    return queryLine(frame, item.lineImageStartPoint(), item.lineImageEndPoint());
  }
  const Point corner = item.rectImageStartPoint();
  if (item.shapeType() == TQCanvasShapeType::rect) return queryRect(frame, corner, item.rectImageEndPoint());
  const double radius = item.areaWidth() / 2;
  return queryDisc(frame, {corner.x + radius, corner.y + radius}, radius);
}

float inUserUnit(std::optional<float> celsius) {
  return TQClient::client().convertCTempToSettingTemp(celsius.value_or(0));
}

std::shared_ptr<TQCanvasItemDot> marker(const TQCanvasItemBase& item, Point pixel,
                                        std::optional<float> celsius, const ui::Color& color) {
  auto dot = std::make_shared<TQCanvasItemDot>();
  dot->setPoint(item.imagePointToUIPoint({pixel.x + 0.5, pixel.y + 0.5}));
  dot->setPointTemp(inUserUnit(celsius));
  dot->setMainColor(color);
  return dot;
}

/// Circles have no result table, so their mean goes into their name.
void nameCircle(TQCanvasItemBase& circle, float celsius) {
  circle.setCustomName("C" + std::to_string(circle.index() + 1) + "\n" + temperatureText(celsius));
  if (const auto view = circle.itemView()) view->drawWithBezierPath();
}

void measureExtent(TQCanvasItemLine& item, const Frame& frame) {
  const Response answer = query(item, frame);
  if (!answer) return;
  if (item.shapeType() == TQCanvasShapeType::circle) nameCircle(item, answer->averageTemp.value_or(0));
  item.setResultMaxTempPre(Text{"Max ", "最高 "}.localized());
  item.setResultAverageTempPre(Text{"Avg ", "平均 "}.localized());
  item.setResultMinTempPre(Text{"Min ", "最低 "}.localized());
  item.setAverageTemp(inUserUnit(answer->averageTemp));
  item.setMinTempDot(marker(item, answer->minCor, answer->minTemp, kCold));
  item.setMaxTempDot(marker(item, answer->maxCor, answer->maxTemp, kHot));
}

}  // namespace

std::optional<SceneTemperatures> measureScene(const Frame& frame) {
  const Point last{frame.image.width() - 1.0, frame.image.height() - 1.0};
  const Response whole = queryRect(frame, {}, last);
  const Response center = queryPoint(frame, {last.x / 2, last.y / 2});
  if (!whole || !center) return std::nullopt;
  return SceneTemperatures{whole->maxTemp.value_or(0), center->averageTemp.value_or(0),
                           whole->minTemp.value_or(0)};
}

void measure(TQCanvasItemBase& item, const Frame& frame) {
  item.setTempUnit(TQClient::tempUnit());
  if (auto* extent = dynamic_cast<TQCanvasItemLine*>(&item)) {
    measureExtent(*extent, frame);
  } else if (auto* dot = dynamic_cast<TQCanvasItemDot*>(&item)) {
    if (const Response answer = queryPoint(frame, dot->imagePoint())) {
      dot->setPointTemp(inUserUnit(answer->averageTemp));
    }
  }
}

}  // namespace viewer
