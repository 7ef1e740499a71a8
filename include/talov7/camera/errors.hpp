#pragma once

#pragma GCC visibility push(default)
namespace talov7 {

/// The domain of the accessory kit's errors. Each has a description, a failure reason and a recovery
/// suggestion, which the host can translate through `app::Info::localizedStrings`.
inline constexpr const char* QVCameraErrorDomain = "com.talov7.camerakit.error";

/// The result codes of the accessory kit and the camera facade. A camera may answer with further ones.
struct QVCameraErrorCode {
  enum : int {
    success = 0,
    failure = 1,  ///< Of the vendor-data operations, which give no reason.

    notConnected = 2,
    sessionNotOpened = 3,
    writeTimeout = 4,   ///< The output stream stayed full for 3 s.
    answerTimeout = 5,  ///< No answer within 3 s.
    malformedAnswer = 6,
    refusedWhileStreaming = 7,

    noAccessory = 16,
    noProtocolString = 17,
    noMatchingAccessory = 18,

    dataTooLong = 32,
    endAddressTooHigh = 33,

    illegalFilter = 48,
    unsupportedFilter = 49,

    resourceFailure = 64,
    writeFailed = 65,
    illegalParameters = 66,
    answerTooLong = 80,

    // The camera's own statuses.
    commandFailed = 128,
    dataOverflow = 129,
    unknownCommand = 130,
    zeroLength = 131,
    wrongSize = 132,
    wrongFrameRate = 133,
    wrongFormat = 134,
  };
};

/// The error of a flash read through the facade that did not get all its bytes.
inline constexpr const char* kFlashReadErrorDomain = "flash read data invalid";
inline constexpr int kFlashReadErrorCode = -1010;

}  // namespace talov7
#pragma GCC visibility pop
