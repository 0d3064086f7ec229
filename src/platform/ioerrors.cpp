// SPDX-License-Identifier: MIT
#include "platform/ioerrors.h"

#include <cerrno>

namespace {

struct CodeText {
    int code;
    const char* text;
};

constexpr CodeText kTexts[] = {
    {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
    {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

struct SystemCode {
    int systemError;
    int code;
};

constexpr SystemCode kSystemCodes[] = {
    {ENOENT, 2},       // no such file or folder
    {ENOTDIR, 3},      // a part of the path is not a folder
    {ENAMETOOLONG, 3}, // the name is too long
    {ELOOP, 3},        // symbolic links go round in a circle
    {EMFILE, 4},       // this process has too many open files
    {ENFILE, 4},       // the system has too many open files
    {EACCES, 5},       // permission refused
    {EPERM, 5},        // operation not permitted
    // A volume that cannot be reached is a drive that is not ready.
    {ENOTCONN, kNotReadyCode},     // the share's connection is gone
    {EHOSTDOWN, kNotReadyCode},    // its server is down
    {EHOSTUNREACH, kNotReadyCode}, // or cannot be reached
    {ETIMEDOUT, kNotReadyCode},    // or did not answer in time
    {ENOMEDIUM, kNotReadyCode},    // no medium in the drive
    {ESTALE, kNotReadyCode},       // the server no longer knows the file
};

} // namespace

std::string inOutErrorText(int code)
{
    for (const CodeText& entry : kTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return "I/O error " + std::to_string(code);
}

int inOutErrorCode(int systemError)
{
    for (const SystemCode& entry : kSystemCodes) {
        if (entry.systemError == systemError) {
            return entry.code;
        }
    }
    return 0;
}

EInOutError volumeNotReady()
{
    return EInOutError(kNotReadyCode, inOutErrorText(kNotReadyCode));
}

EInOutError inOutError(int systemError)
{
    if (const int code = inOutErrorCode(systemError); code != 0) {
        return EInOutError(code, inOutErrorText(code));
    }
    return EInOutError(systemError, "I/O error " + std::to_string(systemError));
}
