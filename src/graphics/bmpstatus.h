// SPDX-License-Identifier: MIT
#pragma once

// The closed set of outcomes of the bitmap decoding core, and how the core's
// own code stops at a failure: it throws a Failure, which only the entry
// points in bmpdecoder.cpp catch and turn into a Status.

namespace bmp {

enum class Status {
    Ok,
    CannotOpen,  // the file cannot be opened for reading
    StreamRead,  // the file ends inside a header, the masks or the colour table
    Invalid,     // not a bitmap file, or no image can be made from its header
    TooLarge,    // the pixel buffer would exceed the cap (kMaxPixelBytes)
    OutOfMemory, // an allocation failed
};

struct Failure {
    Status status;
};

[[noreturn]] inline void fail(Status status)
{
    throw Failure{status};
}

} // namespace bmp
