#include "glyph/timage.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {}
