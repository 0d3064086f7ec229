// SPDX-License-Identifier: MIT
#pragma once

// Inside the decoding core: the first phase, from the file header to the
// answer of what the image will be.

#include "graphics/bmpinfo.h"
#include "graphics/bmpsource.h"
#include "graphics/bmpstatus.h"

#include <cstdint>

namespace bmp {

// Starts `source` and reads its headers and colour table. Throws Failure.
ImageInfo readHeaders(Source& source, std::uint64_t maxPixelBytes);

} // namespace bmp
