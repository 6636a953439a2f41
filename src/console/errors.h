// Run-time errors of the console services. A failing service throws RuntimeError;
// start-up and the error-log handler are the only places that catch it.
#pragma once

#include <cstdint>

namespace tb {

namespace err {
inline constexpr int kIllegalCall = 5;     // argument the operation cannot take (screen position, mode)
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscript = 9;       // index outside a table
inline constexpr int kDivByZero = 11;
inline constexpr int kStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kDeviceIO = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermission = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kMediumError = 72;
inline constexpr int kPathAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace err

struct RuntimeError {
    int code;
    std::uint32_t loc;
};

// The program ends: thrown by the exit service so that every backend unwinds and
// restores its device before the process goes.
struct ProgramExit {
    int status;
};

// The error code for a failed file-system call.
int code_from_errno(int e);

}  // namespace tb
