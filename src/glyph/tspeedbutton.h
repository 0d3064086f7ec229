// SPDX-License-Identifier: MIT
#pragma once

#include "glyph/statepictures.h"
#include "graphics/bitmap.h"

#include <QAbstractButton>
#include <array>
#include <functional>

// The glyph button: a light-weight push button that shows a cell of its glyph
// strip for its state. It has no window of its own and takes no keyboard focus;
// it draws on its parent's surface within its own rectangle. Qt's button runs
// the press: it is down (isDown) while the left button is held on it; a
// release on it clicks, and a click toggles a grouped button's Down. Down is
// kept here rather than as Qt's checked state, whose changes Qt announces by
// themselves (a reader hears a raise as one change of both pressed and down).
class TSpeedButton : public QAbstractButton {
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

    // Held down: not Qt's isDown(), which is the press of the moment.
    bool Down() const { return m_down; }
    void setDown(bool value);
    bool AllowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool value) { m_allowAllUp = value; }
    int GroupIndex() const { return m_groupIndex; }
    void setGroupIndex(int value) { m_groupIndex = value; }
    bool Enabled() const { return isEnabled(); }

    // The state it shows: disabled whenever it is not enabled, else held down
    // while Down, pressed while a press holds it, up otherwise.
    ButtonState state() const;
    // Drawn with the pushed frame: pressed or held down.
    bool isPushed() const
    {
        const ButtonState shown = state();
        return shown == ButtonState::Pressed || shown == ButtonState::HeldDown;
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
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override;

private:
    void stripChanged();
    // Tells a reader what the last change did to the look and to Down.
    void announceStateChange();
    void raiseClick();
    void raiseOtherGroupMembers();
    const StatePicture* picture(ButtonState state, const QRect& interior);

    Bitmap m_glyph;
    int m_numGlyphs = 1;
    bool m_down = false;
    bool m_allowAllUp = false;
    int m_groupIndex = 0;
    // A left press is under way; a release of any mouse button ends it.
    bool m_pressing = false;
    // What a reader was last told: pushed, and down.
    bool m_toldPushed = false;
    bool m_toldDown = false;
    QRgb m_stripTransparentColour = 0;
    // Indexed by state; the pressed state of a strip with fewer than three cells
    // shares the up picture.
    std::array<StatePicture, 4> m_pictures;
    // The strip could not be made into pictures and that has been reported; until
    // the next change of strip or count the button draws without a picture.
    bool m_stripUnusable = false;
    int m_picturesMade = 0;
};
