// SPDX-License-Identifier: MIT
// Prints, one a line, the fonts the two windows ask for by name, as fontconfig
// patterns ("DejaVu Sans Condensed:weight=regular:slant=roman"), so that a
// script can ask fontconfig which file each one gives and which package holds
// that file. Where the toolkit's default font stands (popup menu, tooltips,
// the error box) the desktop's own font rightly takes its place: those are
// left out. Both windows are shown first: the About box fits some of its
// labels to their places only then.

#include "app/olvirtaapplication.h"
#include "fabout/taboutbox.h"
#include "main/tform1.h"

#include <QApplication>
#include <QFont>
#include <QTextStream>
#include <QWidget>
#include <array>
#include <set>

namespace {

// fontconfig's names of the weights Qt names, lightest first.
QString weightName(int weight)
{
    static constexpr std::array<std::pair<int, const char*>, 9> kWeights{{
        {QFont::Thin, "thin"},
        {QFont::ExtraLight, "extralight"},
        {QFont::Light, "light"},
        {QFont::Normal, "regular"},
        {QFont::Medium, "medium"},
        {QFont::DemiBold, "demibold"},
        {QFont::Bold, "bold"},
        {QFont::ExtraBold, "extrabold"},
        {QFont::Black, "black"},
    }};
    QString name = QString::fromLatin1(kWeights.front().second);
    for (const auto& [value, text] : kWeights) {
        if (weight >= value) {
            name = QString::fromLatin1(text);
        }
    }
    return name;
}

QString pattern(const QFont& font)
{
    const QString slant = font.style() == QFont::StyleItalic    ? QStringLiteral("italic")
                          : font.style() == QFont::StyleOblique ? QStringLiteral("oblique")
                                                                : QStringLiteral("roman");
    return QStringLiteral("%1:weight=%2:slant=%3")
        .arg(QFont::substitute(font.family()), weightName(font.weight()), slant);
}

void collect(const QWidget& widget, std::set<QString>& patterns)
{
    if (widget.font().family() != QApplication::font().family()) {
        patterns.insert(pattern(widget.font()));
    }
}

void collectWindow(const QWidget& window, std::set<QString>& patterns)
{
    collect(window, patterns);
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        collect(*child, patterns);
    }
}

} // namespace

int main(int argc, char** argv)
{
    OlvirtaApplication app(argc, argv);
    TForm1 form1;
    TAboutBox aboutBox(nullptr, TAboutBox::TextMeasuring::WhenFirstShown);
    form1.show();
    aboutBox.show();
    QCoreApplication::processEvents();

    std::set<QString> patterns;
    collectWindow(form1, patterns);
    collectWindow(aboutBox, patterns);
    QTextStream out(stdout);
    for (const QString& line : patterns) {
        out << line << '\n';
    }
    return 0;
}
