// Colouring and turning of answered frames. None of it touches the ISP's state.

#include "isp/kernels/display.hpp"

#include "talov7/isp/isp_client.hpp"

namespace talov7 {

// The two temperatures reach the kernel as one pair, lowest first, so their order matters here.
Data TQISPClient::convertIRWithPseudoRGBABuffer(int width, int height,
                                                std::span<const std::uint16_t> y16Buffer,
                                                std::span<const std::uint16_t> tempY16Buffer,
                                                std::span<const std::int32_t> tableBuffer, float minTemp,
                                                float maxTemp) const {
  return isp::display::pseudo(width, height, y16Buffer, tempY16Buffer, tableBuffer, {minTemp, maxTemp});
}

// Unlike the 16-bit variant, this takes 8-bit samples and neither a temperature buffer nor a
// range, so the colours can depend only on the gray values and the table.
Data TQISPClient::convertIRWithPseudoGrayRGBABuffer(int width, int height,
                                                    std::span<const std::uint8_t> grayBuffer,
                                                    std::span<const std::int32_t> tableBuffer) const {
  return isp::display::grayRGBAPseudo(width, height, grayBuffer, tableBuffer);
}

Data TQISPClient::y16RotateWithWidth(int width, int height, TQISPTransformType transformType,
                                     const Data& y16Buffer) const {
  // With nothing to turn, the input is returned before the kernel is called, and width and height
  // play no part.
  if (transformType == TQISPTransformType::none) return y16Buffer;
  return isp::display::rotate(width, height, transformType, y16Buffer.samples());
}

}  // namespace talov7
