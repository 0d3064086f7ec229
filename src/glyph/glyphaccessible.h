// SPDX-License-Identifier: MIT
#pragma once

// Makes the preview image, the glyph buttons and the number box known to screen readers.
// Called once, at start-up.
void installGlyphAccessibleInterfaces();
