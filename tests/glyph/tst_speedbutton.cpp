// SPDX-License-Identifier: MIT
#include "glyph/tspeedbutton.h"
#include "main/tform1.h"

#include "imagecheck.h"
#include "testapp.h"
#include "teststrips.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace {

// The colours the tests run with; the disabled group differs on purpose, since
// the system colours do not depend on a control's enabled state.
struct Scheme {
    QRgb face;
    QRgb highlight; // Light
    QRgb light3d;   // Midlight
    QRgb shadow;    // Dark
    QRgb darkShadow;
};
const Scheme kSchemeA{kFace, kHighlight, qRgb(230, 228, 220), kShadow, qRgb(20, 20, 20)};
const Scheme kSchemeB{qRgb(180, 200, 220), qRgb(240, 250, 255), qRgb(210, 220, 230),
                      qRgb(60, 80, 100), qRgb(10, 10, 40)};

QPalette paletteOf(const Scheme& scheme)
{
    QPalette palette;
    const QList<QPair<QPalette::ColorRole, QRgb>> roles{
        {QPalette::Button, scheme.face},     {QPalette::Window, scheme.face},
        {QPalette::Light, scheme.highlight}, {QPalette::Midlight, scheme.light3d},
        {QPalette::Dark, scheme.shadow},     {QPalette::Shadow, scheme.darkShadow}};
    for (const auto& [role, rgb] : roles) {
        palette.setColor(QPalette::Active, role, QColor(rgb));
        palette.setColor(QPalette::Inactive, role, QColor(rgb));
        palette.setColor(QPalette::Disabled, role, QColor(255, 0, 255));
    }
    return palette;
}

// A test strip: teal (its transparent colour) in every fourth column and row,
// elsewhere a colour of its own per pixel, so a grab shows which strip pixel
// landed where and the pattern shows through the gaps.
QRgb stripRgb(int x, int y)
{
    return x % 4 == 0 || y % 4 == 3 ? kTeal : distinct(x, y);
}

QImage testStrip(QSize size)
{
    return stripOf(size, stripRgb);
}

// The three buttons as the main window sets them up, in a parent of their own.
struct Group {
    std::unique_ptr<QWidget> box;
    std::array<TSpeedButton*, 3> buttons{};

    void setStrip(const QImage& strip, int bitsPerPixel = 24)
    {
        for (TSpeedButton* button : buttons) {
            button->Glyph().setImage(strip, bitsPerPixel);
        }
    }
    void setNumGlyphs(int count)
    {
        for (TSpeedButton* button : buttons) {
            button->setNumGlyphs(count);
        }
    }
};

Group makeGroup()
{
    Group group;
    group.box = std::make_unique<QWidget>();
    group.box->setObjectName(QStringLiteral("GroupBox1"));
    group.box->resize(170, 73);
    const QPoint places[] = {{15, 25}, {67, 25}, {119, 25}};
    for (int i = 0; i < 3; ++i) {
        group.buttons[i] = new TSpeedButton(group.box.get());
        group.buttons[i]->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        group.buttons[i]->setGeometry(QRect(places[i], QSize(35, 35)));
        group.buttons[i]->setNumGlyphs(2);
    }
    group.buttons[1]->setEnabled(false);
    group.buttons[2]->setAllowAllUp(true);
    group.buttons[2]->setGroupIndex(1);
    group.buttons[2]->setDown(true);
    return group;
}

QImage grabOf(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isPushed(ButtonState state)
{
    return state == ButtonState::Pressed || state == ButtonState::HeldDown;
}

// A 35 × 35 button with no picture: the two-pixel frame, then the face, or the
// checkerboard in the parent's phase when held down.
QImage expectedBlank(ButtonState state, QPoint place, const Scheme& colours = kSchemeA,
                     const Scheme& pattern = kSchemeA)
{
    const bool pushed = isPushed(state);
    QImage image(35, 35, QImage::Format_RGB32);
    for (int y = 0; y < 35; ++y) {
        for (int x = 0; x < 35; ++x) {
            const int ring = std::min({x, y, 34 - x, 34 - y});
            const bool farSide = x == 34 - ring || y == 34 - ring;
            QRgb value;
            if (ring == 0) {
                value = farSide == pushed ? colours.highlight : colours.darkShadow;
            } else if (ring == 1) {
                value = farSide == pushed ? colours.light3d : colours.shadow;
            } else if (state == ButtonState::HeldDown) {
                const bool even = (place.x() + x + place.y() + y) % 2 == 0;
                value = even ? pattern.highlight : pattern.face;
            } else {
                value = colours.face;
            }
            image.setPixel(x, y, value);
        }
    }
    return image;
}

// The cell as the disabled picture recolours it.
QImage recoloured(QImage cell, QRgb stripTransparent, const Scheme& colours)
{
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb value = cell.pixel(x, y);
            if (value == stripTransparent) {
                cell.setPixel(x, y, colours.face);
            } else if (value == kWhite) {
                cell.setPixel(x, y, colours.highlight);
            } else if (value == kGray) {
                cell.setPixel(x, y, colours.shadow);
            }
        }
    }
    return cell;
}

// Draws `picture` into `image` at `at` as a button does: pixels of its
// bottom-left colour show the face, or nothing when held down.
void overlay(QImage& image, const QImage& picture, QPoint at, bool heldDown,
             const Scheme& colours = kSchemeA)
{
    const QRgb key = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QPoint target = at + QPoint(x, y);
            if (!image.rect().contains(target)) {
                continue;
            }
            const QRgb value = picture.pixel(x, y);
            if (value != key) {
                image.setPixel(target, value);
            } else if (!heldDown) {
                image.setPixel(target, colours.face);
            }
        }
    }
}

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint at)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Plays "press 10 10; move 40 10; release 40 10" on `widget`, delivering every
// event to it as the pointer grab of a press does.
void playMouse(QWidget* widget, const QString& steps)
{
    Qt::MouseButtons held;
    for (const QString& step : steps.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(u' ', Qt::SkipEmptyParts);
        QVERIFY2(parts.size() == 3, qPrintable(step));
        const QString kind = parts[0];
        const QPoint at(parts[1].toInt(), parts[2].toInt());
        const Qt::MouseButton button = kind.startsWith(u'r') ? Qt::RightButton : Qt::LeftButton;
        if (kind == u"press" || kind == u"rpress") {
            held |= button;
            sendMouse(widget, QEvent::MouseButtonPress, button, held, at);
        } else if (kind == u"dblclick") {
            held |= button;
            sendMouse(widget, QEvent::MouseButtonDblClick, button, held, at);
        } else if (kind == u"release" || kind == u"rrelease") {
            held &= ~Qt::MouseButtons(button);
            sendMouse(widget, QEvent::MouseButtonRelease, button, held, at);
        } else if (kind == u"move") {
            sendMouse(widget, QEvent::MouseMove, Qt::NoButton, held, at);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

QString imageName()
{
    return QStringLiteral("speedbutton_%1_%2")
        .arg(QString::fromLatin1(QTest::currentTestFunction()),
             QString::fromLatin1(QTest::currentDataTag()))
        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(ButtonState)

class TestSpeedButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setPalette(paletteOf(kSchemeA)); }
    void cleanup() { QApplication::setPalette(paletteOf(kSchemeA)); }

    void startLooks()
    {
        Group group = makeGroup();
        const ButtonState states[] = {ButtonState::Up, ButtonState::Disabled,
                                      ButtonState::HeldDown};
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 3; ++i) {
                TSpeedButton* button = group.buttons[i];
                const QString problem =
                    compareImages(grabOf(button), expectedBlank(states[i], button->pos()),
                                  imageName() + QString::number(i + 1));
                QVERIFY2(problem.isEmpty(),
                         qPrintable(button->objectName() + QStringLiteral(": ") + problem));
            }
            // A new count with no strip only redraws the same looks.
            group.setNumGlyphs(3);
        }
    }

    void drawsTheCellOfItsState_data()
    {
        QTest::addColumn<QSize>("stripSize");
        QTest::addColumn<int>("numGlyphs");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<QPoint>("at");

        // clang-format off
        const QSize s48(48, 16);
        QTest::newRow("48x16 in 2, up: columns 0-23") << s48 << 2 << 0 << false << 0 << 24 << QPoint(6, 10);
        QTest::newRow("48x16 in 2, disabled: columns 24-47") << s48 << 2 << 1 << false << 24 << 24 << QPoint(6, 10);
        QTest::newRow("48x16 in 2, held down: columns 0-23 one further") << s48 << 2 << 2 << false << 0 << 24 << QPoint(7, 11);
        QTest::newRow("48x16 in 2, pressed: columns 0-23 one further") << s48 << 2 << 0 << true << 0 << 24 << QPoint(7, 11);
        const QSize s50(50, 16);
        QTest::newRow("50x16 in 4, up: cell 1") << s50 << 4 << 0 << false << 0 << 12 << QPoint(12, 10);
        QTest::newRow("50x16 in 4, disabled: cell 2") << s50 << 4 << 1 << false << 12 << 12 << QPoint(12, 10);
        QTest::newRow("50x16 in 4, pressed: cell 3") << s50 << 4 << 0 << true << 24 << 12 << QPoint(13, 11);
        QTest::newRow("50x16 in 4, held down: cell 4") << s50 << 4 << 2 << false << 36 << 12 << QPoint(13, 11);
        QTest::newRow("48x16 in 3, pressed: cell 3") << s48 << 3 << 0 << true << 32 << 16 << QPoint(11, 11);
        QTest::newRow("48x16 in 3, held down: cell 1") << s48 << 3 << 2 << false << 0 << 16 << QPoint(11, 11);
        const QSize s64(64, 16);
        QTest::newRow("64x16 keeps 2 cells, up") << s64 << 2 << 0 << false << 0 << 32 << QPoint(2, 10);
        QTest::newRow("64x16 keeps 2 cells, disabled") << s64 << 2 << 1 << false << 32 << 32 << QPoint(2, 10);
        QTest::newRow("40x40 up at -2, over the frame") << QSize(40, 40) << 1 << 0 << false << 0 << 40 << QPoint(-2, -2);
        QTest::newRow("40x40 held down at -1, frame shows through") << QSize(40, 40) << 1 << 2 << false << 0 << 40 << QPoint(-1, -1);
        QTest::newRow("35x35 up at 1") << QSize(35, 35) << 1 << 0 << false << 0 << 35 << QPoint(1, 1);
        QTest::newRow("35x35 held down at 2") << QSize(35, 35) << 1 << 2 << false << 0 << 35 << QPoint(2, 2);
        QTest::newRow("1x1 up draws nothing") << QSize(1, 1) << 1 << 0 << false << 0 << 1 << QPoint(17, 17);
        QTest::newRow("1x1 held down draws nothing") << QSize(1, 1) << 1 << 2 << false << 0 << 1 << QPoint(18, 18);
        // clang-format on
    }
    void drawsTheCellOfItsState()
    {
        QFETCH(QSize, stripSize);
        QFETCH(int, numGlyphs);
        QFETCH(int, button);
        QFETCH(bool, pressed);
        QFETCH(int, firstColumn);
        QFETCH(int, cellWidth);
        QFETCH(QPoint, at);

        Group group = makeGroup();
        const QImage strip = testStrip(stripSize);
        // The count first, then the strip: a new strip keeps the count.
        group.setNumGlyphs(numGlyphs);
        group.setStrip(strip);
        TSpeedButton* target = group.buttons[button];
        if (pressed) {
            sendMouse(target, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 10});
        }
        const ButtonState state = button == 1   ? ButtonState::Disabled
                                  : button == 2 ? ButtonState::HeldDown
                                  : pressed     ? ButtonState::Pressed
                                                : ButtonState::Up;

        QImage cell = strip.copy(firstColumn, 0, cellWidth, stripSize.height());
        if (state == ButtonState::Disabled) {
            cell = recoloured(cell, strip.pixel(0, stripSize.height() - 1), kSchemeA);
        }
        QImage expected = expectedBlank(state, target->pos());
        overlay(expected, cell, at, state == ButtonState::HeldDown);
        const QString problem = compareImages(grabOf(target), expected, imageName());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void recolouringExamples_data()
    {
        QTest::addColumn<QImage>("strip");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::addColumn<int>("numGlyphs");
        QTest::addColumn<QList<Pixel>>("pixels"); // in the disabled SpeedButton2

        // A 16 × 16 cell lands at (10, 10).
        QTest::newRow("1 cell: black embossed, red gone")
            << filled({16, 16}, kTeal, {{{5, 5}, kBlack}, {{9, 9}, kRed}}) << 24 << 1
            << QList<Pixel>{{{15, 15}, kSchemeA.shadow},
                            {{16, 16}, kSchemeA.highlight},
                            {{19, 19}, kSchemeA.face},
                            {{20, 20}, kSchemeA.face}};
        QTest::newRow("1 cell, one bit: every non-white pixel is ink") << [] {
            QImage strip(16, 16, QImage::Format_Mono);
            strip.setColorTable({kWhite, kRed});
            strip.fill(0);
            strip.setPixel(5, 5, 1);
            return strip;
        }() << 1 << 1 << QList<Pixel>{{{15, 15}, kSchemeA.shadow}, {{16, 16}, kSchemeA.highlight}};
        QTest::newRow("2 cells, white transparent colour: white to face, gray to shadow, red stays")
            << filled({32, 16}, kBlue,
                      {{{0, 15}, kWhite},
                       {{16, 0}, kWhite},
                       {{17, 0}, kGray},
                       {{18, 0}, kRed},
                       {{16, 15}, qRgb(1, 2, 3)}})
            << 24 << 2
            << QList<Pixel>{{{10, 10}, kSchemeA.face},
                            {{11, 10}, kSchemeA.shadow},
                            {{12, 10}, kRed},
                            {{13, 10}, kBlue}};
        QTest::newRow("2 cells: white to highlight")
            << filled({32, 16}, kBlue, {{{0, 15}, kTeal}, {{16, 0}, kWhite}, {{17, 0}, kTeal}})
            << 24 << 2 << QList<Pixel>{{{10, 10}, kSchemeA.highlight}, {{11, 10}, kSchemeA.face}};
    }
    void recolouringExamples()
    {
        QFETCH(QImage, strip);
        QFETCH(int, bitsPerPixel);
        QFETCH(int, numGlyphs);
        QFETCH(QList<Pixel>, pixels);

        Group group = makeGroup();
        group.setNumGlyphs(numGlyphs);
        group.setStrip(strip, bitsPerPixel);
        const QImage grab = grabOf(group.buttons[1]);
        for (const Pixel& expected : pixels) {
            QVERIFY2(grab.pixel(expected.at) == expected.rgb,
                     qPrintable(QStringLiteral("(%1, %2) is %3, wanted %4")
                                    .arg(expected.at.x())
                                    .arg(expected.at.y())
                                    .arg(describePixel(grab, expected.at.x(), expected.at.y()))
                                    .arg(expected.rgb, 8, 16, QLatin1Char('0'))));
        }
    }

    void checkerboardFollowsTheParent()
    {
        QWidget parent;
        parent.resize(200, 80);
        QList<TSpeedButton*> buttons;
        for (const QPoint place : {QPoint(119, 25), QPoint(120, 25), QPoint(16, 3)}) {
            auto* button = new TSpeedButton(&parent);
            button->setGeometry(QRect(place, QSize(35, 35)));
            button->setGroupIndex(int(buttons.size()) + 1);
            button->setDown(true);
            buttons << button;
        }
        for (TSpeedButton* button : buttons) {
            const QImage grab = grabOf(button);
            const QString problem =
                compareImages(grab, expectedBlank(ButtonState::HeldDown, button->pos()),
                              imageName() + QString::number(button->x()));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // At (119, 25) the interior's first pixel is highlight; one to the right, face.
        QCOMPARE(grabOf(buttons[0]).pixel(2, 2), kSchemeA.highlight);
        QCOMPARE(grabOf(buttons[1]).pixel(2, 2), kSchemeA.face);
    }

    void countWrites_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("redraws");
        QTest::newRow("7 gives 4") << 7 << 4 << true;
        QTest::newRow("-2 gives 1") << -2 << 1 << true;
        QTest::newRow("0 is ignored") << 0 << 2 << false;
        QTest::newRow("the current count changes nothing") << 2 << 2 << false;
        QTest::newRow("3 is taken") << 3 << 3 << true;
    }
    void countWrites()
    {
        QFETCH(int, written);
        QFETCH(int, count);
        QFETCH(bool, redraws);

        Group group = makeGroup();
        group.setStrip(testStrip({48, 16}));
        group.box->show();
        QVERIFY(QTest::qWaitForWindowExposed(group.box.get()));
        TSpeedButton* button = group.buttons[0];
        PaintCounter counter;
        button->installEventFilter(&counter);
        QTest::qWait(20);
        counter.paints = 0;
        const int madeBefore = button->picturesMade();

        button->setNumGlyphs(written);
        QCOMPARE(button->NumGlyphs(), count);
        if (redraws) {
            QTRY_VERIFY(counter.paints > 0);
            // The pictures were dropped and made again for the new count.
            QCOMPARE(button->picturesMade(), madeBefore + 1);
        } else {
            QTest::qWait(50);
            QCOMPARE(counter.paints, 0);
            QCOMPARE(button->picturesMade(), madeBefore);
        }
    }

    void mouse_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("allowAllUp");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<ButtonState>("state");
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("doubleClicks");

        // clang-format off
        using S = ButtonState;
        QTest::newRow("1: press shows pressed") << 0 << false << "press 10 10" << S::Pressed << false << 0 << 0;
        QTest::newRow("1: click") << 0 << false << "press 10 10; release 10 10" << S::Up << false << 1 << 0;
        QTest::newRow("1: drag out shows up") << 0 << false << "press 10 10; move 40 10" << S::Up << false << 0 << 0;
        QTest::newRow("1: drag out and back in") << 0 << false << "press 10 10; move 40 10; move 20 20" << S::Pressed << false << 0 << 0;
        QTest::newRow("1: release at x = 35 is outside") << 0 << false << "press 10 10; move 35 10; release 35 10" << S::Up << false << 0 << 0;
        QTest::newRow("1: release at y = 35 is outside") << 0 << false << "press 10 10; move 10 35; release 10 35" << S::Up << false << 0 << 0;
        QTest::newRow("1: release at x = -1 is outside") << 0 << false << "press 10 10; release -1 10" << S::Up << false << 0 << 0;
        QTest::newRow("1: release inside after a move out and none back") << 0 << false << "press 10 10; move 40 10; release 10 10" << S::Up << false << 1 << 0;
        QTest::newRow("1: release at 34, 34 is inside") << 0 << false << "press 10 10; move 34 34; release 34 34" << S::Up << false << 1 << 0;
        QTest::newRow("1: right press does not press") << 0 << false << "rpress 10 10" << S::Up << false << 0 << 0;
        QTest::newRow("1: right click does not click") << 0 << false << "rpress 10 10; rrelease 10 10" << S::Up << false << 0 << 0;
        QTest::newRow("1: right release ends a left press") << 0 << false << "press 10 10; rpress 10 10; rrelease 10 10; move 20 20" << S::Up << false << 1 << 0;
        QTest::newRow("1: double-click is two clicks") << 0 << false << "press 10 10; release 10 10; dblclick 10 10; release 10 10" << S::Up << false << 2 << 0;
        QTest::newRow("1: move without a press does nothing") << 0 << false << "move 10 10" << S::Up << false << 0 << 0;
        QTest::newRow("2: presses do nothing") << 1 << false << "press 10 10; release 10 10; dblclick 10 10; release 10 10" << S::Disabled << false << 0 << 0;
        QTest::newRow("3: press keeps it held down") << 2 << true << "press 10 10" << S::HeldDown << true << 0 << 0;
        QTest::newRow("3: held down wherever the pointer goes") << 2 << true << "press 10 10; move 60 60; move 10 10; move -5 3" << S::HeldDown << true << 0 << 0;
        QTest::newRow("3: click raises it") << 2 << true << "press 10 10; release 10 10" << S::Up << false << 1 << 0;
        QTest::newRow("3: release outside leaves it down") << 2 << true << "press 10 10; move 60 10; release 60 10" << S::HeldDown << true << 0 << 0;
        QTest::newRow("3: two clicks put it down again") << 2 << true << "press 10 10; release 10 10; press 10 10; release 10 10" << S::HeldDown << true << 2 << 0;
        QTest::newRow("3: while up, pressed during the press") << 2 << true << "press 10 10; release 10 10; press 10 10" << S::Pressed << false << 1 << 0;
        QTest::newRow("3: while up, release outside keeps it up") << 2 << true << "press 10 10; release 10 10; press 10 10; move 35 10; release 35 10" << S::Up << false << 1 << 0;
        QTest::newRow("3: while up, release outside without a move keeps it up") << 2 << true << "press 10 10; release 10 10; press 10 10; release 35 10" << S::Up << false << 1 << 0;
        QTest::newRow("3: while up, release inside after a move out and none back") << 2 << true << "press 10 10; release 10 10; press 10 10; move 40 10; release 10 10" << S::HeldDown << true << 2 << 0;
        QTest::newRow("3: double-click leaves it as it was") << 2 << true << "press 10 10; release 10 10; dblclick 10 10; release 10 10" << S::HeldDown << true << 2 << 0;
        QTest::newRow("3: without AllowAllUp a click keeps it down") << 2 << false << "press 10 10; release 10 10" << S::HeldDown << true << 1 << 0;
        QTest::newRow("3: double-click on a down button") << 2 << false << "press 10 10; release 10 10; dblclick 10 10; release 10 10" << S::HeldDown << true << 2 << 1;
        // clang-format on
    }
    void mouse()
    {
        QFETCH(int, button);
        QFETCH(bool, allowAllUp);
        QFETCH(QString, steps);
        QFETCH(ButtonState, state);
        QFETCH(bool, down);
        QFETCH(int, clicks);
        QFETCH(int, doubleClicks);

        Group group = makeGroup();
        TSpeedButton* target = group.buttons[button];
        if (button == 2) {
            target->setAllowAllUp(allowAllUp);
        }
        grabOf(group.box.get()); // drawn once, as on screen
        int clicked = 0;
        int doubleClicked = 0;
        for (TSpeedButton* each : group.buttons) {
            each->OnClick = [&](QObject* sender) {
                QCOMPARE(sender, target);
                ++clicked;
            };
            each->OnDblClick = [&](QObject* sender) {
                QCOMPARE(sender, target);
                ++doubleClicked;
            };
        }

        playMouse(target, steps);
        QCOMPARE(target->state(), state);
        QCOMPARE(target->Down(), down);
        QCOMPARE(clicked, clicks);
        QCOMPARE(doubleClicked, doubleClicks);
        const QString problem =
            compareImages(grabOf(target), expectedBlank(state, target->pos()), imageName());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void clickHappensAfterTheStateChange()
    {
        Group group = makeGroup();
        TSpeedButton* button = group.buttons[2];
        bool downDuringClick = true;
        button->OnClick = [&](QObject*) { downDuringClick = button->Down(); };
        playMouse(button, QStringLiteral("press 10 10; release 10 10"));
        QCOMPARE(downDuringClick, false);
    }

    void disabledButtonLeavesTheMouseToItsParent()
    {
        Group group = makeGroup();
        QList<QEvent::Type> seen;
        struct Recorder : QObject {
            QList<QEvent::Type>* seen;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::MouseButtonPress) {
                    *seen << event->type();
                }
                return false;
            }
        } recorder;
        recorder.seen = &seen;
        group.box->installEventFilter(&recorder);
        sendMouse(group.buttons[1], QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  {10, 10});
        QCOMPARE(seen.size(), 1);
        seen.clear();
        // An enabled button keeps a left press to itself.
        sendMouse(group.buttons[0], QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  {10, 10});
        QCOMPARE(seen.size(), 0);
    }

    void downWrites_data()
    {
        QTest::addColumn<int>("groupIndex");
        QTest::addColumn<bool>("allowAllUp");
        QTest::addColumn<bool>("downBefore");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("down");
        QTest::addColumn<ButtonState>("state");
        // clang-format off
        using S = ButtonState;
        QTest::newRow("true without a group counts as false") << 0 << true << false << true << false << S::Up;
        QTest::newRow("true in a group goes down") << 1 << false << false << true << true << S::HeldDown;
        QTest::newRow("false with AllowAllUp goes up") << 1 << true << true << false << false << S::Up;
        QTest::newRow("false without AllowAllUp stays down") << 1 << false << true << false << true << S::HeldDown;
        // clang-format on
    }
    void downWrites()
    {
        QFETCH(int, groupIndex);
        QFETCH(bool, allowAllUp);
        QFETCH(bool, downBefore);
        QFETCH(bool, written);
        QFETCH(bool, down);
        QFETCH(ButtonState, state);

        QWidget parent;
        auto* button = new TSpeedButton(&parent);
        button->setGeometry(10, 10, 35, 35);
        button->setGroupIndex(groupIndex);
        button->setAllowAllUp(true);
        button->setDown(downBefore);
        button->setAllowAllUp(allowAllUp);
        QCOMPARE(button->Down(), downBefore);

        button->setDown(written);
        QCOMPARE(button->Down(), down);
        QCOMPARE(button->state(), state);
        const QString problem =
            compareImages(grabOf(button), expectedBlank(state, button->pos()), imageName());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void groupHoldsAtMostOneDown()
    {
        QWidget parent;
        auto* first = new TSpeedButton(&parent);
        auto* second = new TSpeedButton(&parent);
        auto* other = new TSpeedButton(&parent);
        first->setGroupIndex(1);
        second->setGroupIndex(1);
        other->setGroupIndex(2);
        first->setDown(true);
        other->setDown(true);
        second->setDown(true);
        QVERIFY(!first->Down());
        QCOMPARE(first->state(), ButtonState::Up);
        QVERIFY(second->Down());
        QVERIFY(other->Down());
    }

    void enabledAgainReturnsToItsState()
    {
        Group group = makeGroup();
        TSpeedButton* button = group.buttons[2];
        button->setEnabled(false);
        QString problem =
            compareImages(grabOf(button), expectedBlank(ButtonState::Disabled, button->pos()),
                          imageName() + QStringLiteral("_disabled"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        button->setEnabled(true);
        problem = compareImages(grabOf(button), expectedBlank(ButtonState::HeldDown, button->pos()),
                                imageName() + QStringLiteral("_enabled"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void picturesAreMadeOncePerState()
    {
        Group group = makeGroup();
        group.setStrip(testStrip({48, 16}));
        auto repaint = [&group] {
            for (int i = 0; i < 3; ++i) {
                grabOf(group.box.get());
            }
        };
        auto made = [&group] {
            return QList<int>{group.buttons[0]->picturesMade(), group.buttons[1]->picturesMade(),
                              group.buttons[2]->picturesMade()};
        };
        QCOMPARE(made(), (QList<int>{0, 0, 0}));
        repaint();
        QCOMPARE(made(), (QList<int>{1, 1, 1}));

        // With two cells the pressed look is the up picture itself.
        sendMouse(group.buttons[0], QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  {10, 10});
        repaint();
        QCOMPARE(made(), (QList<int>{1, 1, 1}));
        sendMouse(group.buttons[0], QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                  {10, 10});

        // Raising the held-down button needs its up picture once.
        playMouse(group.buttons[2], QStringLiteral("press 10 10; release 10 10"));
        repaint();
        QCOMPARE(made(), (QList<int>{1, 1, 2}));

        // A new count drops them all; with three cells pressed has its own.
        group.setNumGlyphs(3);
        repaint();
        QCOMPARE(made(), (QList<int>{2, 2, 3}));
        sendMouse(group.buttons[0], QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  {10, 10});
        repaint();
        QCOMPARE(made(), (QList<int>{3, 2, 3}));

        // A change of the strip drops them too, even to the same pixels.
        group.setStrip(testStrip({48, 16}));
        repaint();
        QCOMPARE(made(), (QList<int>{4, 3, 4}));
    }

    void emptyingTheStripDropsThePicture()
    {
        Group group = makeGroup();
        group.setStrip(testStrip({48, 16}));
        grabOf(group.box.get());
        group.setStrip(QImage(), 0);
        for (int i = 0; i < 3; ++i) {
            TSpeedButton* button = group.buttons[i];
            const ButtonState state = i == 0   ? ButtonState::Up
                                      : i == 1 ? ButtonState::Disabled
                                               : ButtonState::HeldDown;
            const QString problem =
                compareImages(grabOf(button), expectedBlank(state, button->pos()),
                              imageName() + QString::number(i));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }

    void colourSchemeChange()
    {
        Group group = makeGroup();
        // Cell 2 holds white and gray, which the disabled picture recolours.
        const QImage strip =
            filled({32, 16}, kBlue, {{{0, 15}, kTeal}, {{16, 0}, kWhite}, {{17, 0}, kGray}});
        group.setStrip(strip);
        grabOf(group.box.get());
        const QList<int> before{group.buttons[0]->picturesMade(), group.buttons[1]->picturesMade(),
                                group.buttons[2]->picturesMade()};

        // The application hands the change to its widgets through the event loop.
        QApplication::setPalette(paletteOf(kSchemeB));
        QCoreApplication::processEvents();
        // The picture on show is made again at once; the group is hidden, so this
        // is no repaint.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(group.buttons[i]->picturesMade(), before[i] + 1);
        }

        const QImage up = grabOf(group.buttons[0]);
        QImage expectedUp = expectedBlank(ButtonState::Up, group.buttons[0]->pos(), kSchemeB);
        overlay(expectedUp, strip.copy(0, 0, 16, 16), {10, 10}, false, kSchemeB);
        QString problem = compareImages(up, expectedUp, imageName() + QStringLiteral("_up"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        const QImage disabled = grabOf(group.buttons[1]);
        QCOMPARE(disabled.pixel(10, 10), kSchemeB.highlight);
        QCOMPARE(disabled.pixel(11, 10), kSchemeB.shadow);
        QCOMPARE(disabled.pixel(0, 0), kSchemeB.highlight);

        // The checkerboard keeps the colours it was first made with.
        TSpeedButton* held = group.buttons[2];
        QImage expectedHeld = expectedBlank(ButtonState::HeldDown, held->pos(), kSchemeB, kSchemeA);
        overlay(expectedHeld, strip.copy(0, 0, 16, 16), {11, 11}, true, kSchemeB);
        problem = compareImages(grabOf(held), expectedHeld, imageName() + QStringLiteral("_held"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Nothing is made again by later repaints.
        grabOf(group.box.get());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(group.buttons[i]->picturesMade(), before[i] + 1);
        }
    }

    void invalidSizeIsReportedOncePerChange()
    {
        ErrorBoxRecorder recorder;
        Group group = makeGroup();
        TSpeedButton* button = group.buttons[0];
        const QImage strip = filled({3, 16}, kBlue, {{{0, 15}, kTeal}});
        button->setNumGlyphs(4);
        button->Glyph().setImage(strip, 24);
        auto repaint = [button] {
            for (int i = 0; i < 3; ++i) {
                grabOf(button);
                QCoreApplication::processEvents();
            }
        };

        repaint();
        QCOMPARE(recorder.texts, QStringList{QStringLiteral("Invalid image size.")});
        // Frame and face only, silently, until the next change.
        QString problem =
            compareImages(grabOf(button), expectedBlank(ButtonState::Up, button->pos()),
                          imageName() + QStringLiteral("_failed"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        button->setNumGlyphs(3);
        repaint();
        QCOMPARE(recorder.texts.size(), 1);
        QImage expected = expectedBlank(ButtonState::Up, button->pos());
        overlay(expected, strip.copy(0, 0, 1, 16), {17, 10}, false);
        problem = compareImages(grabOf(button), expected, imageName() + QStringLiteral("_three"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        button->setNumGlyphs(4);
        repaint();
        QCOMPARE(recorder.texts.size(), 2);
        button->Glyph().setImage(strip, 24);
        repaint();
        QCOMPARE(recorder.texts.size(), 3);
    }

    void tooHighStripIsReported()
    {
        ErrorBoxRecorder recorder;
        Group group = makeGroup();
        TSpeedButton* button = group.buttons[0];
        button->setNumGlyphs(1);
        button->Glyph().setImage(testStrip({1, 32769}), 24);
        grabOf(button);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.texts, QStringList{QStringLiteral("Invalid image size.")});
        button->Glyph().setImage(testStrip({1, 32768}), 24);
        grabOf(button);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.texts.size(), 1);
        QCOMPARE(button->picturesMade(), 1);
    }

    void failingButtonLeavesTheOthersDrawn()
    {
        ErrorBoxRecorder recorder;
        Group group = makeGroup();
        const QImage strip = testStrip({3, 16});
        group.setStrip(strip);
        group.buttons[0]->setNumGlyphs(4);
        group.buttons[1]->setNumGlyphs(4);
        group.buttons[2]->setNumGlyphs(1);
        const QImage whole = grabOf(group.box.get());
        QCoreApplication::processEvents();
        // Two buttons failed in one redraw: one box.
        QCOMPARE(recorder.texts, QStringList{QStringLiteral("Invalid image size.")});

        TSpeedButton* held = group.buttons[2];
        QImage expected = expectedBlank(ButtonState::HeldDown, held->pos());
        overlay(expected, strip, {2 + (32 - 3) / 2 + 1, 11}, true);
        const QString problem =
            compareImages(whole.copy(QRect(held->pos(), QSize(35, 35))), expected, imageName());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void mainWindowButtons()
    {
        TForm1 form;
        const QList<TSpeedButton*> buttons{form.SpeedButton1, form.SpeedButton2, form.SpeedButton3};
        const QPoint places[] = {{15, 25}, {67, 25}, {119, 25}};
        const ButtonState looks[] = {ButtonState::Up, ButtonState::Disabled, ButtonState::HeldDown};
        for (int i = 0; i < 3; ++i) {
            TSpeedButton* button = buttons[i];
            QCOMPARE(button->parentWidget(), form.GroupBox1);
            QCOMPARE(button->geometry(), QRect(places[i], QSize(35, 35)));
            QCOMPARE(button->NumGlyphs(), 2);
            QVERIFY(button->Glyph().isEmpty());
            QVERIFY(!button->OnClick);
            QVERIFY(!button->OnDblClick);
            const QString problem =
                compareImages(grabOf(button), expectedBlank(looks[i], places[i]),
                              imageName() + QString::number(i + 1));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QVERIFY(form.SpeedButton1->Enabled());
        QVERIFY(!form.SpeedButton2->Enabled());
        QVERIFY(form.SpeedButton3->AllowAllUp());
        QCOMPARE(form.SpeedButton3->GroupIndex(), 1);
        QVERIFY(form.SpeedButton3->Down());
        QVERIFY(!form.SpeedButton1->Down());
    }
};

OLVIRTA_TEST_MAIN(TestSpeedButton)
#include "tst_speedbutton.moc"
