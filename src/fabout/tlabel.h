// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// A text label that takes the size of its text. A left-justified label keeps
// its left edge, a right-justified one its right edge; with word wrap the text
// breaks at spaces within the width the label had when wrapping was switched on.
// An opaque label fills its rectangle with the window's colour before drawing
// the text; a transparent one draws the text only, over what lies beneath.
class TLabel : public QWidget {
    Q_OBJECT
public:
    enum class Alignment { LeftJustify, RightJustify };

    explicit TLabel(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    void setAlignment(Alignment alignment);
    void setTransparent(bool transparent);
    void setWordWrap(bool wordWrap);
    // The colour of the text; the palette's window text until set.
    void setTextColour(const QColor& colour);

    // The caption broken into the lines the label shows.
    QStringList lines() const;

    // While held, the label keeps what it is told but measures nothing; it takes
    // the size of its text when it is first shown, or when released. A window
    // built long before anyone opens it so loads its labels' faces only then.
    void setMeasuringHeld(bool held);

    // The control this label captions, for assistive technology to tie the two.
    void setBuddy(QWidget* buddy) { m_buddy = buddy; }
    QWidget* buddy() const { return m_buddy; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    void measure();

    QString m_caption;
    Alignment m_alignment = Alignment::LeftJustify;
    bool m_transparent = false;
    int m_wrapWidth = 0; // 0: no word wrap
    bool m_measuringHeld = false;
    bool m_measurePending = false;
    QPointer<QWidget> m_buddy;
};
