// SPDX-License-Identifier: MIT
#pragma once

// Inside the decoding core: the second phase, the pixel data into image rows.

#include "graphics/bmpinfo.h"
#include "graphics/bmpsource.h"
#include "graphics/bmpstatus.h"

#include <cstdint>

namespace bmp {

// Decodes the pixels `info` describes from `source` into `pixels`, which holds
// info.bufferBytes() zeroed bytes. Throws Failure.
void decodeRows(Source& source, const ImageInfo& info, std::uint8_t* pixels);

} // namespace bmp
