// Temperatures at a point, along a line and inside a rectangle of a temperature map.

#include <algorithm>
#include <cmath>

#include "client/temperature_sample.hpp"
#include "talov7/client/client.hpp"
#include "talov7/ir/ir_util.hpp"
#include "talov7/isp/isp_client.hpp"

namespace talov7 {
namespace {

using Response = std::optional<TQTempMeasureResponse>;

/// The libraries count pixels in 16 bits; anything beyond that, and NaN, lies outside every map.
bool isCountable(Point point) {
  return std::abs(point.x) <= UINT16_MAX && std::abs(point.y) <= UINT16_MAX;
}

ir::PixelPoint pixelAt(Point point) {
  return {static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)};
}

Point pointAt(ir::PixelPoint pixel) {
  return {static_cast<double>(pixel.x), static_cast<double>(pixel.y)};
}

void report(std::uint16_t sample, std::optional<float>& uncorrected, std::optional<float>& corrected) {
  uncorrected = celsiusOfSample(sample);
  float kelvin = 0;
  TQISPClient::secondCorrectionWithRealTempC(*uncorrected, &kelvin);
  corrected = TQClient::convertKToCTemp(kelvin);
}

Response query(IR_Get_Temp_Type type, IR_Temp_Param request, std::uint64_t width, std::uint64_t height,
               TQClient::TemperatureMap map) {
  request.frame = map.data();
  request.width = static_cast<std::uint16_t>(width);
  request.height = static_cast<std::uint16_t>(height);
  if (map.size() < std::size_t{request.width} * request.height) return std::nullopt;

  const auto* utility =
      static_cast<RUZuzeUtil*>(CommonIRUtil::get_instance()->instanceByType(UtilType::kRUZuzeUtil));
  IR_TempInfo_t info;
  if (utility->get_temp(&request, type, &info) != ir::kOk) return std::nullopt;

  TQTempMeasureResponse response;
  if (type == IR_Get_Temp_Type::kPoint) {
    report(info.point, response.org_averageTemp, response.averageTemp);
    return response;
  }
  report(info.average, response.org_averageTemp, response.averageTemp);
  report(info.maximum, response.org_maxTemp, response.maxTemp);
  report(info.minimum, response.org_minTemp, response.minTemp);
  response.maxCor = pointAt(info.maximum_position);
  response.minCor = pointAt(info.minimum_position);
  return response;
}

}  // namespace

Response TQClient::getPointTempWithImagePoint(Point imagePoint, std::uint64_t imageWidth,
                                              std::uint64_t imageHeight, TemperatureMap imageBuffer) const {
  if (!isCountable(imagePoint)) return std::nullopt;
  return query(IR_Get_Temp_Type::kPoint, {.start = pixelAt(imagePoint)}, imageWidth, imageHeight,
               imageBuffer);
}

Response TQClient::getLineTempWithImageStartPoint(Point startPoint, Point endPoint, std::uint64_t imageWidth,
                                                  std::uint64_t imageHeight,
                                                  TemperatureMap imageBuffer) const {
  if (!isCountable(startPoint) || !isCountable(endPoint)) return std::nullopt;
  return query(IR_Get_Temp_Type::kLine, {.start = pixelAt(startPoint), .end = pixelAt(endPoint)}, imageWidth,
               imageHeight, imageBuffer);
}

Response TQClient::getRectTempWithImageStartPoint(Point startPoint, Point endPoint, std::uint64_t imageWidth,
                                                  std::uint64_t imageHeight,
                                                  TemperatureMap imageBuffer) const {
  const Point corner = {std::min(startPoint.x, endPoint.x), std::min(startPoint.y, endPoint.y)};
  const Point extent = {std::abs(startPoint.x - endPoint.x), std::abs(startPoint.y - endPoint.y)};
  if (!isCountable(corner) || !isCountable(extent)) return std::nullopt;
  const IR_Temp_Param request = {.start = pixelAt(corner),
                                 .rect_width = static_cast<std::uint16_t>(extent.x),
                                 .rect_height = static_cast<std::uint16_t>(extent.y)};
  return query(IR_Get_Temp_Type::kRect, request, imageWidth, imageHeight, imageBuffer);
}

}  // namespace talov7
