// SPDX-License-Identifier: MIT
#include "glyph/tspeedbutton.h"

#include "accessibility/announce.h"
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

// `event` for Qt's button with its position on the pixel it falls in: the
// edges of the button are pixels, and a pointer between two is on the first.
// (Qt rounds, which would put a pointer half a pixel right of the edge inside.)
QMouseEvent onPixel(const QMouseEvent* event, Qt::MouseButton button)
{
    const QPointF at(std::floor(event->position().x()), std::floor(event->position().y()));
    return QMouseEvent(event->type(), at, event->scenePosition(), event->globalPosition(), button,
                       event->buttons(), event->modifiers(), event->pointingDevice());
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

TSpeedButton::TSpeedButton(QWidget* parent) : QAbstractButton(parent)
{
    ++g_liveButtons;
    setFocusPolicy(Qt::NoFocus);
    // The frame covers every pixel, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_glyph.setChangeHandler([this] { stripChanged(); });
    connect(this, &QAbstractButton::pressed, this, &TSpeedButton::announceStateChange);
    connect(this, &QAbstractButton::released, this, &TSpeedButton::announceStateChange);
    // After the state change of the release that made it.
    connect(this, &QAbstractButton::clicked, this, &TSpeedButton::raiseClick);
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
    m_down = value;
    if (value) {
        raiseOtherGroupMembers();
    }
    update();
    announceStateChange();
}

ButtonState TSpeedButton::state() const
{
    if (!isEnabled()) {
        return ButtonState::Disabled;
    }
    if (m_down) {
        return ButtonState::HeldDown;
    }
    return isDown() ? ButtonState::Pressed : ButtonState::Up;
}

void TSpeedButton::nextCheckState()
{
    // A click toggles a grouped button; one that may not be raised stays down.
    if (m_groupIndex != 0) {
        setDown(!m_down);
    }
}

void TSpeedButton::raiseOtherGroupMembers()
{
    if (parentWidget() == nullptr) {
        return;
    }
    const auto siblings = parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly);
    for (TSpeedButton* other : siblings) {
        if (other != this && other->m_groupIndex == m_groupIndex && other->m_down) {
            other->m_down = false;
            other->update();
            other->announceStateChange();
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

void TSpeedButton::announceStateChange()
{
    // Pushed as the frame is drawn while enabled.
    const bool pushed = m_down || isDown();
    QAccessible::State changed;
    changed.pressed = pushed != m_toldPushed;
    changed.checked = m_down != m_toldDown;
    m_toldPushed = pushed;
    m_toldDown = m_down;
    if (changed.pressed || changed.checked) {
        announceStates(this, changed);
    }
    if (changed.checked) {
        announceChange(this, QAccessible::DescriptionChanged); // it says whether it is down
    }
}

void TSpeedButton::raiseClick()
{
    update();
    if (OnClick) {
        runReportingFailure([this] { OnClick(this); });
    }
}

void TSpeedButton::click()
{
    // Not Qt's click, which would go through a press that the button shows.
    if (!isEnabled()) {
        return;
    }
    nextCheckState();
    raiseClick();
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
    const ButtonState shown = state();
    QPainter painter(this);
    const QPalette colours = systemColours(this);
    const bool pushed = isPushed();
    const QRect interior = drawButtonFrame(
        painter, rect(), pushed ? ButtonFrame::Pushed : ButtonFrame::Raised, colours);
    if (shown == ButtonState::HeldDown) {
        // Tiled from the parent's origin, so that every button shares one phase.
        painter.setBrushOrigin(parentWidget() != nullptr ? -pos() : QPoint());
        painter.fillRect(interior, heldDownPattern(colours));
    }
    if (m_glyph.isEmpty()) {
        return;
    }
    const StatePicture* drawn = picture(shown, interior);
    if (drawn == nullptr) {
        return;
    }
    const QPoint at = glyphPosition(interior, drawn->size(), pushed ? 1 : 0);
    if (shown != ButtonState::HeldDown) {
        // Transparent pixels show the face, also beyond the drawable part.
        painter.fillRect(QRect(at, drawn->size()) & rect(), clBtnFace(colours));
    }
    painter.drawImage(at + drawn->part.topLeft(), drawn->pixels);
}

bool TSpeedButton::event(QEvent* event)
{
    // Qt's button keeps the mouse from what lies beneath it while disabled; a
    // disabled glyph button lets its parent have it.
    if (!isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return QWidget::event(event);
        default:
            break;
        }
    }
    return QAbstractButton::event(event);
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    QMouseEvent pixel = onPixel(event, event->button());
    QAbstractButton::mousePressEvent(&pixel); // the left button only
    event->setAccepted(pixel.isAccepted());
    m_pressing = m_pressing || pixel.isAccepted();
}

void TSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click is a press, and its release a release.
    mousePressEvent(event);
    if (event->isAccepted() && m_down && OnDblClick) {
        runReportingFailure([this] { OnDblClick(this); });
    }
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    QMouseEvent pixel = onPixel(event, event->button());
    QAbstractButton::mouseMoveEvent(&pixel);
    // The press keeps the pointer's moves, wherever they go.
    event->setAccepted(m_pressing || pixel.isAccepted());
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button's release ends a press, which only the left button starts.
    if (!m_pressing) {
        event->ignore();
        return;
    }
    m_pressing = false;
    QMouseEvent pixel = onPixel(event, Qt::LeftButton);
    // Qt clicks only a button that the last move left down; a release on the
    // button clicks it also when no move told of the pointer's way back.
    const bool backUntold = !isDown() && hitButton(pixel.position().toPoint());
    QAbstractButton::mouseReleaseEvent(&pixel);
    if (backUntold) {
        nextCheckState();
        raiseClick();
    }
    // A release off the button with no move there first raises it quietly.
    announceStateChange();
    event->accept();
}

void TSpeedButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        // New colours: every picture is stale; the one on show is made again now.
        m_pictures = {};
        if (!m_glyph.isEmpty()) {
            picture(state(), interiorOf(rect()));
        }
        update();
    }
    QAbstractButton::changeEvent(event);
}
