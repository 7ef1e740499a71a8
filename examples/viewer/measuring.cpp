#include "measuring.hpp"

#include <algorithm>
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

constexpr double kMarkDisc = 10;
constexpr double kMarkSpace = 3;

/// A mark of the hottest or coldest spot that says which it is: a disc on the spot and its word beside it on
/// a dark ground, so that neither is taken for the item's name and the word reads on the hottest colours.
/// Touches pass through it.
std::shared_ptr<ui::View> labelledMark(const Text& word, const ui::Color& color) {
  auto mark = std::make_shared<ui::View>();
  mark->setUserInteractionEnabled(false);
  const auto label =
      addLabel(*mark, {}, ui::Font::boldSystem(11), ui::colors::white, ui::TextAlignment::center);
  setText(*label, word);
  label->sizeToFit();
  const Size text{label->bounds().width + 4, label->bounds().height};
  label->setBackgroundColor(ui::colors::black.withAlpha(0.55));
  label->setCornerRadius(3);
  // The overlay centres the mark on the spot, so it is as wide on both sides: the word stands in one half.
  const double half = kMarkDisc / 2 + kMarkSpace + text.width;
  const double height = std::max(kMarkDisc, text.height);
  mark->setFrame({0, 0, 2 * half, height});
  label->setFrame({0, (height - text.height) / 2, text.width, text.height});
  const auto disc =
      add<ui::View>(*mark, {half - kMarkDisc / 2, (height - kMarkDisc) / 2, kMarkDisc, kMarkDisc});
  disc->setBackgroundColor(color);
  disc->setCornerRadius(kMarkDisc / 2);
  disc->setBorderColor(ui::colors::white);
  disc->setBorderWidth(2);
  return mark;
}

/// Puts the mark's word on its left or its right.
void turnWord(ui::View& mark, bool left) {
  ui::View& word = *mark.subviews().front();
  const double x = left ? 0 : mark.bounds().width - word.bounds().width;
  word.setOrigin({x, word.frame().y});
}

/// The words of the two marks point away from each other, so that neither covers the other, and the one of
/// a circle's left mark points out of the circle.
void placeMarkWords(TQCanvasItemLine& item, Point hottest, Point coldest) {
  if (!item.maxTempDotView()) item.setMaxTempDotView(labelledMark({"max", "最高"}, kHot));
  if (!item.minTempDotView()) item.setMinTempDotView(labelledMark({"min", "最低"}, kCold));
  const bool hottestLeft = hottest.x < coldest.x;
  turnWord(*item.maxTempDotView(), hottestLeft);
  turnWord(*item.minTempDotView(), !hottestLeft);
}

void measureExtent(TQCanvasItemLine& item, const Frame& frame) {
  const Response answer = query(item, frame);
  if (!answer) return;
  placeMarkWords(item, answer->maxCor, answer->minCor);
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
