#include "camera/kit/error_table.hpp"

#include "talov7/camera/errors.hpp"
#include "talov7/platform/app.hpp"

namespace talov7 {
namespace {

using Code = QVCameraErrorCode;

/// A reason or a suggestion that is left out repeats the description.
struct Texts {
  int code;
  const char* description;
  const char* reason = description;
  const char* suggestion = description;
};

constexpr Texts forFirmware(int code, const char* text) {
  return {code, text, text, "Ask for firmware supporting."};
}

constexpr Texts unplugged(int code) {
  return {code, "You need to plug in external accessory.", "No connected accessory.",
          "Plug in external accessory."};
}

constexpr Texts kTexts[] = {
    unplugged(Code::notConnected),
    {Code::sessionNotOpened, "You need to open session first.", "Session is not opened.", "Open session."},
    {Code::writeTimeout, "OutputStream can't send command and timeout.", "It is streaming.",
     "It is streaming."},
    {Code::answerTimeout, "Command response timeout !!!"},
    {Code::malformedAnswer, "Command response length check error."},
    {Code::refusedWhileStreaming, "You cannot communicate while streaming.", "It is streaming.",
     "Stop streaming."},
    unplugged(Code::noAccessory),
    {Code::noProtocolString, "You need to setup protocol string before open session.",
     "Protocol string is nil", "Use setupAccessoryProtocolString to setup protocolString."},
    {Code::noMatchingAccessory, "The current connected accessory is not supported.", "No matching accessory.",
     "Change protocol string and try again."},
    {.code = Code::dataTooLong,
     .description = "Data length over 32-bytes.",
     .suggestion = "Read/Write data only accept 32-bytes in a time."},
    {.code = Code::endAddressTooHigh,
     .description = "The end address is over the maximum address.",
     .suggestion = "Read/Write data only accept for less than 1k memory address."},
    forFirmware(Code::illegalFilter, "Filter ID is illegal."),
    forFirmware(Code::unsupportedFilter, "Filter ID don't support."),
    {.code = Code::writeFailed,
     .description = "OutputStream return wrong bytesWritten.",
     .suggestion = "OutputStream return wrong bytesWritten"},
    {.code = Code::illegalParameters,
     .description = "Illegal parameters.",
     .suggestion = "Illegal parameters"},
    forFirmware(Code::commandFailed, "Command fail !!!"),
    forFirmware(Code::dataOverflow, "Data overflow fail !!!"),
    forFirmware(Code::unknownCommand, "Command unknown fail !!!"),
    forFirmware(Code::zeroLength, "Length is equal to zero !!!"),
    forFirmware(Code::wrongSize, "Failed size !!!"),
    forFirmware(Code::wrongFrameRate, "Failed fps !!!"),
    forFirmware(Code::wrongFormat, "Failed format !!!"),
};

Texts textsOf(int code) {
  for (const Texts& texts : kTexts) {
    if (texts.code == code) return texts;
  }
  return forFirmware(code, "Unknown error.");
}

}  // namespace

int reportCameraResult(int code, ErrorOut error) {
  if (code == Code::success) {
    setError(error, std::nullopt);
  } else if (error != nullptr) {
    const Texts texts = textsOf(code);
    *error = Error{QVCameraErrorDomain,
                   code,
                   {{Error::kDescriptionKey, app::localizedString(texts.description)},
                    {Error::kFailureReasonKey, app::localizedString(texts.reason)},
                    {Error::kRecoverySuggestionKey, app::localizedString(texts.suggestion)}}};
  }
  return code;
}

}  // namespace talov7
