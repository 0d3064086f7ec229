#pragma once

#include <QWidget>
#include <functional>

// The glyph button: a light-weight push button that shows a cell of its glyph
// strip for its state.
class TSpeedButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int value);

    bool Down() const { return m_down; }
    void setDown(bool value);
    bool AllowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool value) { m_allowAllUp = value; }
    int GroupIndex() const { return m_groupIndex; }
    void setGroupIndex(int value) { m_groupIndex = value; }

    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender)> OnDblClick;

private:
    int m_numGlyphs = 1;
    bool m_down = false;
    bool m_allowAllUp = false;
    int m_groupIndex = 0;
};
