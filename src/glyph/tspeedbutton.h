// SPDX-License-Identifier: MIT
#pragma once

#include "glyph/statepictures.h"
#include "graphics/bitmap.h"

#include <QWidget>
#include <array>
#include <functional>

// The glyph button: a light-weight push button that shows a cell of its glyph
// strip for its state. It has no window of its own and takes no keyboard focus;
// it draws on its parent's surface within its own rectangle.
class TSpeedButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);
    ~TSpeedButton() override;

    // The glyph strip, owned by the button and changed in place; every change of
    // its image makes the button drop its pictures and redraw.
    Bitmap& Glyph() { return m_glyph; }
    const Bitmap& Glyph() const { return m_glyph; }

    // The number of glyph cells in the strip, 1 to 4. Writes above 4 count as 4,
    // below 0 as 1; 0 and the current count change nothing.
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int value);

    bool Down() const { return m_down; }
    void setDown(bool value);
    bool AllowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool value) { m_allowAllUp = value; }
    int GroupIndex() const { return m_groupIndex; }
    void setGroupIndex(int value) { m_groupIndex = value; }
    bool Enabled() const { return isEnabled(); }

    // The state as the last event or drawing left it.
    ButtonState state() const { return m_state; }
    // Drawn with the pushed frame: pressed or held down.
    bool isPushed() const
    {
        return m_state == ButtonState::Pressed || m_state == ButtonState::HeldDown;
    }

    // What a left click inside an enabled button does, for those who cannot
    // click: a grouped button toggles, and OnClick follows.
    void click();

    // How many state pictures this button has made so far; each is made once
    // and reused until the strip, the count or the colours change.
    int picturesMade() const { return m_picturesMade; }
    // The bytes of drawable pixels its state pictures hold now.
    qsizetype pictureBytes() const;

    // A failure in either is reported where it is called, and goes no further.
    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender)> OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void stripChanged();
    void fixUpState();
    void setState(ButtonState state);
    void announceStateChange(ButtonState stateBefore, bool downBefore);
    void press();
    void raiseOtherGroupMembers();
    const StatePicture* picture(ButtonState state, const QRect& interior);

    Bitmap m_glyph;
    int m_numGlyphs = 1;
    bool m_down = false;
    bool m_allowAllUp = false;
    int m_groupIndex = 0;
    ButtonState m_state = ButtonState::Up;
    bool m_dragging = false;
    QRgb m_stripTransparentColour = 0;
    // Indexed by state; the pressed state of a strip with fewer than three cells
    // shares the up picture.
    std::array<StatePicture, 4> m_pictures;
    // The strip could not be made into pictures and that has been reported; until
    // the next change of strip or count the button draws without a picture.
    bool m_stripUnusable = false;
    int m_picturesMade = 0;
};
