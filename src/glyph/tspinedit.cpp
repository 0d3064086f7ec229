#include "glyph/tspinedit.h"

TSpinEdit::TSpinEdit(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}
