// The DOS error state's numbers and texts: how a failure code becomes the
// error number the sysop sees, and the message printed for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvelt {

// The file layer's own failure codes beside the system's 0 to 18.
enum DosCode : int16_t {
  kCodeNone = 0,
  kCodeFileNotFound = 2,
  kCodePathNotFound = 3,
  kCodeTooManyOpen = 4,
  kCodeAccessDenied = 5,
  kCodeBadHandle = 6,
  kCodeInvalidDrive = 15,
  kCodeNotSameDevice = 17,
  kCodeBadName = 19,
  kCodeDiskFull = 21,
  kCodeDirectoryFull = 22,
  kCodeInputPastEnd = 23,
  kCodeBadParameter = 26,
  kCodeBufferTooSmall = 27,
  kCodeNoNetwork = 29,
  kCodeLockViolation = 30,
  kCodeSharingViolation = 31,
  kCodeReadOnly = 32,
  kCodeOther = 33,
};

// Critical error codes as a device reports them in the middle of a call.
enum CriticalCode : int16_t {
  kCriticalWriteProtect = 0,
  kCriticalUnknownUnit = 1,
  kCriticalNotReady = 2,
  kCriticalDataError = 4,
  kCriticalWriteFault = 10,
  kCriticalGeneralFailure = 12,
};

// Codes above 33 count as 33.
int16_t CodeToNumber(int code);
// Codes above 12 (and negative ones) count as "anything else".
int16_t CriticalToNumber(int critical_code);
// The message for an error number; unknown numbers give "Undefined error".
std::string_view DosErrorText(int16_t number);

}  // namespace quorvelt
