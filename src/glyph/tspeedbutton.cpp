#include "glyph/tspeedbutton.h"

TSpeedButton::TSpeedButton(QWidget* parent) : QWidget(parent) {}

void TSpeedButton::setNumGlyphs(int value)
{
    m_numGlyphs = value;
    update();
}

void TSpeedButton::setDown(bool value)
{
    m_down = value;
    update();
}
