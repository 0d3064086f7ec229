// SPDX-License-Identifier: MIT
#include "glyph/tspeedbutton.h"

#include "desktop/accessibility.h"
#include "desktop/deferredfailure.h"
#include "desktop/frames.h"
#include "desktop/systemcolours.h"
#include "platform/failures.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// The held-down pattern is shared by all buttons and lives while any exists.
int g_liveButtons = 0;

QBrush& heldDownPatternSlot()
{
    static QBrush pattern;
    return pattern;
}

// An 8 × 8 checkerboard of highlight and face, made once in the colours of the
// moment; later colour changes leave it as it was made.
const QBrush& heldDownPattern(const QPalette& palette)
{
    QBrush& pattern = heldDownPatternSlot();
    if (pattern.style() == Qt::NoBrush) {
        QImage tile(8, 8, QImage::Format_RGB32);
        const QRgb highlight = clBtnHighlight(palette).rgb();
        const QRgb face = clBtnFace(palette).rgb();
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                tile.setPixel(x, y, (x + y) % 2 == 0 ? highlight : face);
            }
        }
        pattern = QBrush(tile);
    }
    return pattern;
}

// A failure met while painting is reported from the event loop afterwards; buttons
// that fail in the same redraw share one box.
void reportDrawingFailure(std::exception_ptr failure)
{
    static bool pending = false;
    if (pending) {
        return;
    }
    pending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { pending = false; }, Qt::QueuedConnection);
    reportLater(std::move(failure));
}

bool isInside(const QWidget* widget, const QMouseEvent* event)
{
    const QPointF at = event->position();
    return widget->rect().contains(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
}

// The system colours do not follow a control's enabled or active state: a
// disabled button keeps the frame and face of an up one.
QPalette systemColours(const QWidget* widget)
{
    QPalette colours = widget->palette();
    colours.setCurrentColorGroup(QPalette::Active);
    return colours;
}

std::size_t slotOf(ButtonState state)
{
    return static_cast<std::size_t>(state);
}

// The interior the push-button frame leaves: it is two pixels wide all round.
QRect interiorOf(const QRect& button)
{
    return button.adjusted(2, 2, -2, -2);
}

} // namespace

TSpeedButton::TSpeedButton(QWidget* parent) : QWidget(parent)
{
    ++g_liveButtons;
    setFocusPolicy(Qt::NoFocus);
    // The frame covers every pixel, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_glyph.setChangeHandler([this] { stripChanged(); });
}

TSpeedButton::~TSpeedButton()
{
    if (--g_liveButtons == 0) {
        heldDownPatternSlot() = QBrush();
    }
}

void TSpeedButton::setNumGlyphs(int value)
{
    if (value < 0) {
        value = 1;
    } else if (value > 4) {
        value = 4;
    }
    if (value == 0 || value == m_numGlyphs) {
        return;
    }
    m_numGlyphs = value;
    stripChanged();
}

void TSpeedButton::setDown(bool value)
{
    if (m_groupIndex == 0) {
        value = false;
    }
    if (value == m_down || (m_down && !m_allowAllUp)) {
        return;
    }
    const ButtonState before = m_state;
    m_down = value;
    m_state = value ? ButtonState::HeldDown : ButtonState::Up;
    if (value) {
        raiseOtherGroupMembers();
    }
    update();
    announceStateChange(before, !value);
}

void TSpeedButton::raiseOtherGroupMembers()
{
    if (parentWidget() == nullptr) {
        return;
    }
    const auto siblings = parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly);
    for (TSpeedButton* other : siblings) {
        if (other != this && other->m_groupIndex == m_groupIndex && other->m_down) {
            const ButtonState before = other->m_state;
            other->m_down = false;
            other->m_state = ButtonState::Up;
            other->update();
            other->announceStateChange(before, true);
        }
    }
}

void TSpeedButton::stripChanged()
{
    m_stripTransparentColour = stripTransparentColour(m_glyph.image(), m_glyph.bitsPerPixel());
    m_pictures = {};
    m_stripUnusable = false;
    update();
    announceChange(this, QAccessible::DescriptionChanged);
}

void TSpeedButton::fixUpState()
{
    if (!isEnabled()) {
        m_state = ButtonState::Disabled;
        m_dragging = false;
    } else if (m_state == ButtonState::Disabled) {
        m_state = m_down && m_groupIndex != 0 ? ButtonState::HeldDown : ButtonState::Up;
    }
}

void TSpeedButton::setState(ButtonState state)
{
    if (state != m_state) {
        const ButtonState before = m_state;
        m_state = state;
        update();
        announceStateChange(before, m_down);
    }
}

void TSpeedButton::announceStateChange(ButtonState stateBefore, bool downBefore)
{
    QAccessible::State changed;
    changed.pressed =
        (stateBefore == ButtonState::Pressed || stateBefore == ButtonState::HeldDown) != isPushed();
    changed.checked = downBefore != m_down;
    if (changed.pressed || changed.checked) {
        announceStates(this, changed);
    }
    if (changed.checked) {
        announceChange(this, QAccessible::DescriptionChanged); // it says whether it is down
    }
}

void TSpeedButton::click()
{
    if (!isEnabled()) {
        return;
    }
    if (m_groupIndex == 0) {
        setState(ButtonState::Up);
    } else {
        setDown(!m_down);
    }
    if (OnClick) {
        runReportingFailure([this] { OnClick(this); });
    }
}

qsizetype TSpeedButton::pictureBytes() const
{
    qsizetype bytes = 0;
    for (const StatePicture& each : m_pictures) {
        bytes += each.pixels.sizeInBytes();
    }
    return bytes;
}

const StatePicture* TSpeedButton::picture(ButtonState state, const QRect& interior)
{
    if (m_stripUnusable) {
        return nullptr;
    }
    // With fewer than three cells the pressed state shows the up picture itself.
    if (state == ButtonState::Pressed && m_numGlyphs < 3) {
        state = ButtonState::Up;
    }
    // Only what can show on the button is made drawable: a cell may be far
    // larger than the button.
    const QRect part = shownPart(cellSize(m_glyph.width(), m_glyph.height(), m_numGlyphs), state,
                                 m_numGlyphs, rect(), interior);
    StatePicture& slot = m_pictures[slotOf(state)];
    try {
        if (slot.isNull()) {
            const QPalette colours = systemColours(this);
            const GlyphStrip strip{m_glyph.image(), m_glyph.bitsPerPixel(), m_numGlyphs,
                                   m_stripTransparentColour};
            slot = makeStatePicture(strip, state,
                                    {clBtnFace(colours).rgb(), clBtnHighlight(colours).rgb(),
                                     clBtnShadow(colours).rgb()},
                                    part);
            ++m_picturesMade;
        } else if (!part.isEmpty() && !slot.part.contains(part)) {
            // The button was resized since the picture was made.
            showPart(slot, part);
        }
    } catch (...) {
        // Reported once; repeating it on every repaint would trap the user in
        // error boxes, since closing one uncovers the button again.
        slot = {};
        m_stripUnusable = true;
        reportDrawingFailure(std::current_exception());
        return nullptr;
    }
    return &slot;
}

void TSpeedButton::paintEvent(QPaintEvent* /*event*/)
{
    fixUpState();
    QPainter painter(this);
    const QPalette colours = systemColours(this);
    const bool pushed = m_state == ButtonState::Pressed || m_state == ButtonState::HeldDown;
    const QRect interior = drawButtonFrame(
        painter, rect(), pushed ? ButtonFrame::Pushed : ButtonFrame::Raised, colours);
    if (m_state == ButtonState::HeldDown) {
        // Tiled from the parent's origin, so that every button shares one phase.
        painter.setBrushOrigin(parentWidget() != nullptr ? -pos() : QPoint());
        painter.fillRect(interior, heldDownPattern(colours));
    }
    if (m_glyph.isEmpty()) {
        return;
    }
    const StatePicture* shown = picture(m_state, interior);
    if (shown == nullptr) {
        return;
    }
    const QPoint at = glyphPosition(interior, shown->size(), pushed ? 1 : 0);
    if (m_state != ButtonState::HeldDown) {
        // Transparent pixels show the face, also beyond the drawable part.
        painter.fillRect(QRect(at, shown->size()) & rect(), clBtnFace(colours));
    }
    painter.drawImage(at + shown->part.topLeft(), shown->pixels);
}

void TSpeedButton::press()
{
    if (!m_down) {
        setState(ButtonState::Pressed);
    }
    m_dragging = true;
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    press();
}

void TSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    press();
    if (m_down && OnDblClick) {
        runReportingFailure([this] { OnDblClick(this); });
    }
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    if (m_down) {
        setState(ButtonState::HeldDown);
    } else {
        setState(isInside(this, event) ? ButtonState::Pressed : ButtonState::Up);
    }
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button's release ends a press, which only the left button starts.
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_dragging = false;
    const bool inside = isInside(this, event);
    if (m_groupIndex == 0) {
        setState(ButtonState::Up);
    } else if (inside) {
        setDown(!m_down);
    } else {
        // Back to how it was before the press.
        setState(m_down ? ButtonState::HeldDown : ButtonState::Up);
    }
    if (inside) {
        update();
        if (OnClick) {
            runReportingFailure([this] { OnClick(this); });
        }
    }
}

void TSpeedButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        // New colours: every picture is stale; the one on show is made again now.
        m_pictures = {};
        fixUpState();
        if (!m_glyph.isEmpty()) {
            picture(m_state, interiorOf(rect()));
        }
        update();
    }
    QWidget::changeEvent(event);
}
