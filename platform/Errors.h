#pragma once
// Run-time errors of the program's operations. An operation that cannot go on
// throws RuntimeError with a numbered code; the procedure that meets it turns
// it into a status or a message, as its callers expect.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tme {

enum ErrorCode : int32_t {
    ErrInvalidArgument = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrBadFileNumber = 52,
    ErrFileNotFound = 53,
    ErrBadFileMode = 54,
    ErrFileAlreadyOpen = 55,
    ErrDeviceIO = 57,
    ErrFileExists = 58,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrTooManyFiles = 67,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrImportPastEnd = 32765,   // a reader went past the end of the import file
    ErrImportEmpty = 32767,     // the import file is empty or cannot be read
};

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int32_t number, const std::string& what)
        : std::runtime_error(what), Number(number) {}
    explicit RuntimeError(int32_t number)
        : std::runtime_error("error " + std::to_string(number)), Number(number) {}
    int32_t Number;
};

[[noreturn]] inline void RaiseError(int32_t number, const std::string& what = {}) {
    if (what.empty()) throw RuntimeError(number);
    throw RuntimeError(number, what);
}

// Runs one step of a sequence whose failures are ignored: an error of the
// step ends that step only.
template <typename F>
void IgnoreErrors(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

} // namespace tme
