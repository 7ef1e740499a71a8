// Temperatures at a point, along a line and inside a rectangle of a temperature map.

#include <algorithm>
#include <cmath>

#include "client/state.hpp"
#include "client/temperature_sample.hpp"
#include "talov7/ir/ir_util.hpp"
#include "talov7/isp/isp_client.hpp"

namespace talov7 {
namespace {

using Response = std::optional<TQTempMeasureResponse>;

/// The libraries count pixels in 16 bits; anything beyond that, and NaN, lies outside every map.
bool isCountable(Point point) {
  // NaN fails both comparisons, so it is refused without a test of its own. Negative coordinates
  // down to -65535 pass, because the size of the map plays no part here.
  return std::abs(point.x) <= UINT16_MAX && std::abs(point.y) <= UINT16_MAX;
}

// The casts cut toward zero, so 12.9 becomes 12 and -0.5 becomes 0. Run isCountable first:
// converting a double that does not fit the integer type is undefined behaviour.
ir::PixelPoint pixelAt(Point point) {
  return {static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)};
}

Point pointAt(ir::PixelPoint pixel) {
  return {static_cast<double>(pixel.x), static_cast<double>(pixel.y)};
}

/// Under the parameters' lock, so that all values of an answer get the same correction, and never half of
/// one.
Response corrected(Response response, Guarded<IspParameters>& parameters) {
  // A failed query stays empty and never takes the lock.
  if (!response) return response;
  parameters.with([&](const IspParameters& stored) {
    // An absent value stays absent, and while the parameters are being rebuilt the raw value is
    // passed on as it is. Otherwise the correction yields kelvin, which is turned back into
    // Celsius.
    const auto correct = [&](std::optional<float> celsius) -> std::optional<float> {
      if (!celsius || stored.rebuilding) return celsius;
      float kelvin = 0;
      TQISPClient::secondCorrectionWithRealTempC(*celsius, &kelvin);
      return TQClient::convertKToCTemp(kelvin);
    };
    // Only the corrected fields are written. The org_ fields keep the raw readings, so a caller
    // can compare the two. A point query has no raw maximum or minimum, so those two stay empty.
    response->averageTemp = correct(response->org_averageTemp);
    response->maxTemp = correct(response->org_maxTemp);
    response->minTemp = correct(response->org_minTemp);
  });
  return response;
}

/// The uncorrected half of the answer.
Response query(IR_Get_Temp_Type type, IR_Temp_Param request, std::uint64_t width, std::uint64_t height,
               TQClient::TemperatureMap map) {
  // The request is a by-value copy, so callers fill in only the geometry and leave the frame and
  // its size to this function.
  request.frame = map.data();
  request.width = static_cast<std::uint16_t>(width);
  request.height = static_cast<std::uint16_t>(height);
  // Compares the map with the narrowed sizes, the same ones the library is given. The widening to
  // size_t matters: 65535 * 65535 would overflow the int to which 16-bit operands are promoted.
  if (map.size() < std::size_t{request.width} * request.height) return std::nullopt;

  const auto* utility =
      static_cast<RUZuzeUtil*>(CommonIRUtil::get_instance()->instanceByType(UtilType::kRUZuzeUtil));
  IR_TempInfo_t info;
  if (utility->get_temp(&request, type, &info) != ir::kOk) return std::nullopt;

  // A single sample is reported as the average; the maximum, the minimum and their positions are
  // left unset.
  if (type == IR_Get_Temp_Type::kPoint)
    return TQTempMeasureResponse{.org_averageTemp = celsiusOfSample(info.point)};
  return TQTempMeasureResponse{.org_maxTemp = celsiusOfSample(info.maximum),
                               .org_minTemp = celsiusOfSample(info.minimum),
                               .org_averageTemp = celsiusOfSample(info.average),
                               .maxCor = pointAt(info.maximum_position),
                               .minCor = pointAt(info.minimum_position)};
}

}  // namespace

Response TQClient::getPointTempWithImagePoint(Point imagePoint, std::uint64_t imageWidth,
                                              std::uint64_t imageHeight, TemperatureMap imageBuffer) const {
  if (!isCountable(imagePoint)) return std::nullopt;
  return corrected(
      query(IR_Get_Temp_Type::kPoint, {.start = pixelAt(imagePoint)}, imageWidth, imageHeight, imageBuffer),
      state_->ispParameters);
}

Response TQClient::getLineTempWithImageStartPoint(Point startPoint, Point endPoint, std::uint64_t imageWidth,
                                                  std::uint64_t imageHeight,
                                                  TemperatureMap imageBuffer) const {
  // Both ends must be countable, since each is converted to an integer pixel below.
  if (!isCountable(startPoint) || !isCountable(endPoint)) return std::nullopt;
  return corrected(query(IR_Get_Temp_Type::kLine, {.start = pixelAt(startPoint), .end = pixelAt(endPoint)},
                         imageWidth, imageHeight, imageBuffer),
                   state_->ispParameters);
}

Response TQClient::getRectTempWithImageStartPoint(Point startPoint, Point endPoint, std::uint64_t imageWidth,
                                                  std::uint64_t imageHeight,
                                                  TemperatureMap imageBuffer) const {
  // The two points may be any opposite corners: (50, 10) and (20, 40) give the corner (20, 10) and
  // an extent of 30 by 30.
  const Point corner = {std::min(startPoint.x, endPoint.x), std::min(startPoint.y, endPoint.y)};
  const Point extent = {std::abs(startPoint.x - endPoint.x), std::abs(startPoint.y - endPoint.y)};
  // The extent needs its own check, as points at -65535 and 65535 lie 131070 apart, too far for
  // the 16-bit casts below. It also catches a NaN in endPoint, which std::min drops from the
  // corner.
  if (!isCountable(corner) || !isCountable(extent)) return std::nullopt;
  const IR_Temp_Param request = {.start = pixelAt(corner),
                                 .rect_width = static_cast<std::uint16_t>(extent.x),
                                 .rect_height = static_cast<std::uint16_t>(extent.y)};
  return corrected(query(IR_Get_Temp_Type::kRect, request, imageWidth, imageHeight, imageBuffer),
                   state_->ispParameters);
}

}  // namespace talov7
