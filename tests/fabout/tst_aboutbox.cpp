// SPDX-License-Identifier: MIT
// The About dialog as a window: its layout as it paints, its keys and where it
// opens.

#include "desktop/systemcolours.h"
#include "desktop/windowplacement.h"
#include "fabout/taboutbox.h"
#include "fabout/tbevel.h"
#include "fabout/tbutton.h"
#include "fabout/tlabel.h"
#include "imagecheck.h"
#include "testapp.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// What runModal() returns when the dialog did not close by itself.
constexpr int kStillOpen = 99;

// Shows `box` with exec(), runs `whileOpen` once it is up and returns what
// exec() returned. A dialog still open afterwards is closed with kStillOpen.
int runModal(TAboutBox& box, const std::function<void()>& whileOpen)
{
    // The timer is queued before exec() and fires from its event loop, when the dialog is already
    // up. The lambda may hold `box` by reference because runModal() does not return before exec()
    // does.
    QTimer::singleShot(0, &box, [&box, whileOpen] {
        whileOpen();
        // Events that `whileOpen` left in the queue, such as a posted close, get their turn before
        // the dialog is judged to be still open.
        QApplication::processEvents();
        if (box.isVisible()) {
            // Ends exec() in any case, so a key that does nothing cannot hang the test. The value
            // differs from 1 and 2, the results expected when the dialog closes by itself.
            box.done(kStillOpen);
        }
    });
    return box.exec();
}

QFont fontOf(const QWidget* widget)
{
    return widget->font();
}

QImage grabOf(TAboutBox& box)
{
    // Showing comes first, since a dialog built with WhenFirstShown measures its labels only then.
    // The wait of 0 ms lets pending events run before the picture is taken.
    box.show();
    QTest::qWait(0);
    // RGB32 has no alpha, so pixels read from the result are opaque and can be compared with
    // opaque palette colours.
    return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool near(const QColor& a, const QColor& b)
{
    // Anti-aliased letters leave a trace of the colour beneath even in their
    // fully covered pixels.
    constexpr int tolerance = 8;
    // Each channel is judged by itself: 247 passes for 255, 246 does not.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Every pixel of `rect` that has exactly `colour` must have about `other` at
// `offset` from it. Returns how many pixels had `colour`, or -1 after a failure.
int everyPixelHasAt(const QImage& image, const QRect& rect, const QColor& colour, QPoint offset,
                    const QColor& other, QString* failure)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // The match is exact, so the blended pixels at the rim of a letter are skipped and
            // only fully covered ones are tested.
            if (image.pixelColor(x, y) != colour) {
                continue;
            }
            ++count;
            // Only (x, y) is kept within `rect`; the shifted point may leave it but must still lie
            // in the image. The labels tested here are far enough from the dialog's edge for
            // offsets of one or two pixels.
            const QPoint at = QPoint(x, y) + offset;
            if (!near(image.pixelColor(at), other)) {
                *failure = QStringLiteral("pixel (%1, %2) is %3 but (%4, %5) is %6")
                               .arg(x)
                               .arg(y)
                               .arg(describePixel(image, x, y))
                               .arg(at.x())
                               .arg(at.y())
                               .arg(describePixel(image, at.x(), at.y()));
                return -1;
            }
        }
    }
    return count;
}

int countOf(const QImage& image, const QRect& rect, const QColor& colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Every test builds its own dialog, so nothing carries over from one to the next. Those that look
// at pixels go through grabOf(), and those that need exec() go through runModal(). Image
// coordinates are the dialog's client coordinates, which is why a control's geometry can be used
// directly to find its pixels.
class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void dialogSettings()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("Olvirta Hakkında..."));
        QCOMPARE(box.size(), QSize(343, 266));
        // With minimum and maximum equal to the size, the user cannot resize the dialog, and the
        // fixed coordinates used below stay valid.
        QCOMPARE(box.minimumSize(), QSize(343, 266));
        QCOMPARE(box.maximumSize(), QSize(343, 266));
        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(flags.testFlag(Qt::Dialog));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        // QFontInfo names the font actually found, not the one asked for, so this also fails when
        // the font is not available and another takes its place.
        QCOMPARE(QFontInfo(box.font()).family(), QStringLiteral("DejaVu Sans Condensed"));
        QCOMPARE(box.font().pixelSize(), 11);
        QCOMPARE(box.backgroundRole(), QPalette::Button);
        QVERIFY(box.OKButton->isDefault());
        QCOMPARE(box.OKButton->text(), QStringLiteral("Tamam"));
    }

    void controlsPaintInTheirOrder()
    {
        TAboutBox box;
        const QWidget* expected[] = {box.Label1,  box.ProgramIcon, box.ProductName, box.Copyright,
                                     box.web,     box.Bevel1,      box.Memory,      box.Bosyer,
                                     box.Label2,  box.Label3,      box.Label4,      box.Label5,
                                     box.OKButton};
        QList<const QWidget*> children;
        for (const QObject* child : box.children()) {
            // children() also returns objects that are not widgets; these do not paint and are
            // left out.
            if (child->isWidgetType()) {
                children << static_cast<const QWidget*>(child);
            }
        }
        // Stops the test when the counts differ, so the loop below cannot index past the end of
        // `children`.
        QCOMPARE(children.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            QCOMPARE(children[qsizetype(i)]->objectName(), expected[i]->objectName());
        }
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left"); // -1: the right edge is given instead
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("top");
        QTest::addColumn<QSize>("size"); // empty: the size of the text
        QTest::newRow("Label1") << "Label1" << 74 << -1 << 31 << QSize();
        QTest::newRow("ProgramIcon") << "ProgramIcon" << 15 << -1 << 30 << QSize(32, 32);
        QTest::newRow("ProductName") << "ProductName" << 72 << -1 << 30 << QSize();
        QTest::newRow("Copyright") << "Copyright" << 122 << -1 << 72 << QSize();
        QTest::newRow("web") << "web" << 88 << -1 << 147 << QSize();
        QTest::newRow("Bevel1") << "Bevel1" << 85 << -1 << 167 << QSize(240, 2);
        QTest::newRow("Memory") << "Memory" << 215 << -1 << 195 << QSize();
        QTest::newRow("Bosyer") << "Bosyer" << 215 << -1 << 175 << QSize();
        // A right-justified caption is held by its right edge, because its left edge moves with
        // the width of the text.
        QTest::newRow("Label2") << "Label2" << -1 << 205 << 175 << QSize();
        QTest::newRow("Label3") << "Label3" << -1 << 205 << 195 << QSize();
        QTest::newRow("Label4") << "Label4" << 133 << -1 << 129 << QSize();
        QTest::newRow("Label5") << "Label5" << 121 << -1 << 71 << QSize();
        QTest::newRow("OKButton") << "OKButton" << 260 << -1 << 230 << QSize(75, 25);
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, top);
        QFETCH(QSize, size);

        TAboutBox box;
        // The name in the row is the control's object name, so renaming the object breaks the
        // lookup.
        const QWidget* control = box.findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        const QRect g = control->geometry();
        if (left >= 0) {
            QCOMPARE(g.left(), left);
        } else {
            // QRect::right() is one less than left plus width, so the edge is added up here:
            // Label2 at 88 with a width of 117 ends at 205.
            QCOMPARE(g.left() + g.width(), right);
        }
        QCOMPARE(g.top(), top);
        // A default QSize counts as empty, which sends the row on to the measured size below.
        if (!size.isEmpty()) {
            QCOMPARE(g.size(), size);
            return;
        }
        const auto* label = qobject_cast<const TLabel*>(control);
        QVERIFY(label != nullptr);
        const QFontMetrics metrics(fontOf(label));
        QCOMPARE(label->lines().size(), 1);
        // The size expected is worked out from the label's own font, so the test holds for
        // whatever widths that font has. It relies on the caption taking one line, checked just
        // before.
        QCOMPARE(g.size(), QSize(metrics.horizontalAdvance(label->caption()), metrics.height()));
    }

    void measuredAtTheFirstShowingAsAtOnce()
    {
        // Built hidden at start-up, the dialog measures its labels only when
        // first shown, and then shows exactly what one measured at once shows.
        TAboutBox atOnce;
        TAboutBox deferred(nullptr, TAboutBox::TextMeasuring::WhenFirstShown);
        const QList<TLabel*> labels = deferred.findChildren<TLabel*>();
        QCOMPARE(labels.size(), 10);
        // Sizes the labels have before any measuring. Label2 already ends at 88 + 117 = 205, the
        // edge it must keep afterwards.
        QCOMPARE(deferred.Memory->geometry(), QRect(215, 195, 34, 13));
        QCOMPARE(deferred.Label2->geometry(), QRect(88, 175, 117, 13));
        QCOMPARE(deferred.Label1->geometry(), QRect(74, 31, 251, 26));

        // grabOf() shows the dialog, and this first showing sets off the measuring. The geometry
        // must therefore be compared after this call.
        const QImage shown = grabOf(deferred);
        const QImage reference = grabOf(atOnce);
        for (const TLabel* label : labels) {
            const auto* twin = atOnce.findChild<TLabel*>(label->objectName());
            QVERIFY(twin != nullptr);
            QCOMPARE(label->geometry(), twin->geometry());
            QCOMPARE(label->lines(), twin->lines());
            // Equal places and lines could still paint differently, so the pixels within each
            // label are compared as well.
            QCOMPARE(shown.copy(label->geometry()), reference.copy(twin->geometry()));
        }
    }

    void webBreaksWithinItsPlace_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::newRow("measured at once") << false;
        QTest::newRow("measured when first shown") << true;
    }
    void webBreaksWithinItsPlace()
    {
        QFETCH(bool, deferred);
        TAboutBox box(nullptr, deferred ? TAboutBox::TextMeasuring::WhenFirstShown
                                        : TAboutBox::TextMeasuring::AtOnce);
        // Set before the first showing, so in the deferred case the new text is what gets
        // measured, while in the other the label has to measure again.
        box.web->setCaption(
            QStringLiteral("Olvirta için yeni sürümler ve belgeler şu adreste bulunur"));
        grabOf(box);
        const QFontMetrics metrics(fontOf(box.web));
        const QStringList lines = box.web->lines();
        // The text has to be too long for one line, or the width check below would prove nothing
        // about breaking. Joined by bars, the lines show in a failure where they were split.
        QVERIFY2(lines.size() > 1, qPrintable(lines.join(u'|')));
        for (const QString& line : lines) {
            QVERIFY2(metrics.horizontalAdvance(line) <= 229, qPrintable(line));
        }
        // The label grows by one full font height for each line, with no extra space between them.
        QCOMPARE(box.web->height(), metrics.height() * int(lines.size()));
    }

    void fontsAndTexts()
    {
        TAboutBox box;
        // Both titles need the same text, font and size: the edge effect comes from one lying
        // shifted over the other, and any difference would spoil the outline.
        for (const TLabel* title : {box.Label1, box.ProductName}) {
            QCOMPARE(title->caption(), QStringLiteral("Olvirta"));
            QCOMPARE(QFontInfo(title->font()).family(), QStringLiteral("Liberation Serif"));
            QCOMPARE(title->font().pixelSize(), 24);
            QVERIFY(title->font().bold());
        }
        for (const TLabel* notice : {box.Copyright, box.Label5}) {
            QCOMPARE(QFontInfo(notice->font()).family(), QStringLiteral("DejaVu Sans Condensed"));
            QCOMPARE(notice->font().pixelSize(), 13);
        }
        QCOMPARE(box.Label5->caption(), box.Copyright->caption());
        QVERIFY(!box.Copyright->caption().isEmpty());
        QVERIFY(box.web->font().underline());
        QCOMPARE(box.Label2->caption(), QStringLiteral("Sürücünüzdeki Boş Yer :"));
        QCOMPARE(box.Label3->caption(), QStringLiteral("Kullanılabilir Bellek :"));
        QCOMPARE(box.Memory->caption(), QStringLiteral("Memory"));
        QCOMPARE(box.Bosyer->caption(), QStringLiteral("Bosyer"));
        QVERIFY(box.Label4->caption().contains(QStringLiteral("example.org")));
        QVERIFY(box.web->caption().contains(QStringLiteral("example.org")));
    }

    void blueTitleHasAWhiteLowerRightEdge()
    {
        TAboutBox box;
        const QImage image = grabOf(box);
        // The labels differ in position by (2, 1), so the search covers both rectangles together.
        const QRect title = box.Label1->geometry().united(box.ProductName->geometry());
        QString failure;
        // A white pixel shows where the blue title, 2 left and 1 up, left it uncovered;
        // the same point of the letter in blue lies at (-2, -1).
        const int white = everyPixelHasAt(image, title, clWhite, {-2, -1}, clBlue, &failure);
        QVERIFY2(white >= 0, qPrintable(failure));
        // With no white at all the count would be 0 and pass the check above, so a minimum is
        // asked for too.
        QVERIFY2(white > 10, qPrintable(QStringLiteral("%1 white pixels").arg(white)));
        // The blue title lies on top and is whole, while only a rim of the white one shows, so
        // blue must prevail.
        QVERIFY(countOf(image, title, clBlue) > white);
    }

    void noticeHasALimeLowerRightEdge()
    {
        TAboutBox box;
        const QImage image = grabOf(box);
        const QRect notice = box.Copyright->geometry().united(box.Label5->geometry());
        const QColor text = QColor(clWindowText(box.Label5->palette()).rgb());
        QString failure;
        const int lime = everyPixelHasAt(image, notice, clLime, {-1, -1}, text, &failure);
        QVERIFY2(lime >= 0, qPrintable(failure));
        QVERIFY2(lime > 10, qPrintable(QStringLiteral("%1 lime pixels").arg(lime)));
    }

    void bevelIsAnEtchedLine()
    {
        TAboutBox box;
        const QImage image = grabOf(box);
        // As 8-bit colours: the palette may hold finer values than a pixel.
        const QColor shadow = QColor(clBtnShadow(box.palette()).rgb());
        const QColor highlight = QColor(clBtnHighlight(box.palette()).rgb());
        // If the theme made both colours equal, the rows below could not be told apart.
        QVERIFY(shadow != highlight);
        // One column short of the full 240: the last pixel of the upper row, x = 324, is the
        // corner where the right edge begins, so it is not expected in the shadow colour.
        for (int x = 85; x < 85 + 239; ++x) {
            QVERIFY2(image.pixelColor(x, 167) == shadow, qPrintable(describePixel(image, x, 167)));
        }
        // The lower row is highlight over its full width, from x = 85 to 324.
        for (int x = 85; x < 85 + 240; ++x) {
            QVERIFY2(image.pixelColor(x, 168) == highlight,
                     qPrintable(describePixel(image, x, 168)));
        }
        // Nothing above or below the two rows.
        const QColor face = QColor(clBtnFace(box.palette()).rgb());
        QCOMPARE(image.pixelColor(150, 166), face);
        QCOMPARE(image.pixelColor(150, 169), face);
    }

    void okButtonHasTheDefaultFrameAllAround_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("up") << false;
        QTest::newRow("held down") << true;
    }
    void okButtonHasTheDefaultFrameAllAround()
    {
        QFETCH(bool, held);
        TAboutBox box;
        // Set before the dialog is shown, so the picture has the button in its pressed look. The
        // same ring is expected in both states.
        box.OKButton->setDown(held);
        const QImage image = grabOf(box);
        // The button covers columns 260..334 and rows 230..254; the default
        // frame is its outermost ring, in the frame colour all the way round.
        const QRect button(260, 230, 75, 25);
        QCOMPARE(box.OKButton->geometry(), button);
        const QColor frame = QColor(box.palette().color(QPalette::Shadow).rgb());
        // A frame in the colour of the face would make the checks outside the button meaningless.
        QVERIFY(frame != QColor(clBtnFace(box.palette()).rgb()));
        const auto where = [&image](int x, int y) {
            return QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(describePixel(image, x, y));
        };
        for (int x = button.left(); x <= button.right(); ++x) {
            for (int y : {button.top(), button.bottom()}) {
                QVERIFY2(image.pixelColor(x, y) == frame, qPrintable(where(x, y)));
            }
        }
        for (int y = button.top(); y <= button.bottom(); ++y) {
            for (int x : {button.left(), button.right()}) {
                QVERIFY2(image.pixelColor(x, y) == frame, qPrintable(where(x, y)));
            }
        }
        // Nothing of it outside the button.
        const QColor face = QColor(clBtnFace(box.palette()).rgb());
        // One pixel beyond the button, at x = 335 and y = 255, still lies within the 343x266
        // dialog.
        QCOMPARE(image.pixelColor(button.right() + 1, button.center().y()), face);
        QCOMPARE(image.pixelColor(button.center().x(), button.bottom() + 1), face);
    }

    void webAddressIsUnderlined()
    {
        TAboutBox box;
        const QImage image = grabOf(box);
        const QRect rect = box.web->geometry();
        int longestRun = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            int run = 0;
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as blue when blue exceeds both red and green by more than 64,
                // which lets softened pixels through. The first other pixel sets the run back to
                // 0.
                run = c.blue() > c.red() + 64 && c.blue() > c.green() + 64 ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
            }
        }
        // Letters have gaps between them, so only a line drawn beneath them gives a run this long:
        // for a width of 200 it must exceed 180.
        QVERIFY2(
            longestRun > rect.width() * 9 / 10,
            qPrintable(
                QStringLiteral("longest blue run %1 of %2").arg(longestRun).arg(rect.width())));
    }

    void captionsEndAtTheSameEdge()
    {
        // The ink of both right-justified captions ends just left of x = 205.
        TAboutBox box;
        const QImage image = grabOf(box);
        const QColor face = QColor(clBtnFace(box.palette()).rgb());
        for (const TLabel* label : {box.Label2, box.Label3}) {
            // Stays at -1 when the label paints nothing, and that fails the lower bound below.
            int rightmostInk = -1;
            const QRect rect = label->geometry();
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    // Anything that is not exactly the face colour counts as ink, faint rims of
                    // letters included.
                    if (image.pixelColor(x, y) != face) {
                        rightmostInk = std::max(rightmostInk, x);
                    }
                }
            }
            // The edge at 205 is exclusive, so 204 is the last column a caption can use. Up to
            // four blank columns are allowed, as a glyph may not fill its advance width.
            QVERIFY2(
                rightmostInk >= 200 && rightmostInk <= 204,
                qPrintable(
                    QStringLiteral("%1 ends at %2").arg(label->objectName()).arg(rightmostInk)));
        }
    }

    void iconIsOursWithATransparentEdge()
    {
        TAboutBox box;
        const QImage image = grabOf(box);
        const QColor face = QColor(clBtnFace(box.palette()).rgb());
        const QImage icon = box.ProgramIcon->pixmap().toImage();
        QCOMPARE(icon.size(), QSize(32, 32));
        QVERIFY(icon.hasAlphaChannel());
        QVERIFY(icon != QImage(QStringLiteral(":/olvirta/olvirta.xpm")));

        // Transparent corners show the dialog's colour; the picture itself is drawn
        // unscaled at the control's place.
        const QPoint origin = box.ProgramIcon->pos();
        QCOMPARE(image.pixelColor(origin), face);
        QCOMPARE(image.pixelColor(origin + QPoint(31, 31)), face);
        int opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (icon.pixelColor(x, y).alpha() == 255) {
                    ++opaque;
                    // An exact match at the same offset rules out scaling and shifting of the
                    // picture.
                    QCOMPARE(image.pixelColor(origin + QPoint(x, y)), icon.pixelColor(x, y));
                } else {
                    // This also covers partly transparent pixels. One that blended with the face
                    // would show another colour and fail, so the icon may not have soft edges.
                    QCOMPARE(image.pixelColor(origin + QPoint(x, y)), face);
                }
            }
        }
        // More than 512 of the 1024 pixels must be opaque; an empty icon would otherwise pass the
        // loop above.
        QVERIFY(opaque > 32 * 32 / 2);

        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // pixel() includes alpha, so transparency uses up one of the 16 colours, or more
                // if transparent pixels differ in their hidden colour.
                colours.insert(icon.pixel(x, y));
            }
        }
        QVERIFY(colours.size() <= 16);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("result");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Space on the button") << int(Qt::Key_Space) << 0 << 1;
        // kStillOpen as the result means that the key left the dialog open and runModal() had to
        // close it.
        QTest::newRow("Esc does nothing") << int(Qt::Key_Escape) << 0 << kStillOpen;
        QTest::newRow("Shift+Return")
            << int(Qt::Key_Return) << int(Qt::ShiftModifier) << kStillOpen;
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << kStillOpen;
        QTest::newRow("Alt+Enter")
            << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier) << kStillOpen;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, result);
        TAboutBox box;
        QWidget* focus = nullptr;
        const int returned = runModal(box, [&] {
            box.activateWindow();
            // A failure here returns from the lambda only, not from keys(). `focus` then stays
            // null, and the comparison after runModal() fails too.
            QVERIFY(QTest::qWaitForWindowActive(&box));
            focus = QApplication::focusWidget();
            // Keys go where the user's keys go: to the focused control.
            QTest::keyClick(focus ? focus : box.OKButton, Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
        });
        // Compared after the dialog has closed, from the pointer noted while it was open. It
        // proves that the button has the focus without being clicked first.
        QCOMPARE(focus, box.OKButton);
        QCOMPARE(returned, result);
    }

    void escThenEnterCloses()
    {
        TAboutBox box;
        const int returned = runModal(box, [&] {
            QTest::keyClick(box.OKButton, Qt::Key_Escape);
            QTest::keyClick(box.OKButton, Qt::Key_Return, Qt::ShiftModifier);
            // The two ignored keys must leave the dialog open. Without this check, a dialog closed
            // too early by Shift+Return could still return 1 and pass.
            QVERIFY(box.isVisible());
            QTest::keyClick(box.OKButton, Qt::Key_Return);
        });
        QCOMPARE(returned, 1);
    }

    void closingWays_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<int>("result");
        QTest::newRow("click on Tamam") << true << 1;
        // The dialog gives 2 for this, not the 0 that QDialog gives for a rejected dialog, so
        // callers can tell it from the button's 1.
        QTest::newRow("title bar close button") << false << 2;
    }
    void closingWays()
    {
        QFETCH(bool, byButton);
        QFETCH(int, result);
        TAboutBox box;
        bool modal = false;
        const int returned = runModal(box, [&] {
            // Modality has to be read while exec() is running; the result is kept and checked once
            // the dialog is closed.
            modal = QApplication::activeModalWidget() == &box &&
                    box.windowModality() == Qt::ApplicationModal;
            if (byButton) {
                QTest::mouseClick(box.OKButton, Qt::LeftButton);
            } else {
                box.close(); // what the window manager's close request does
            }
        });
        QVERIFY(modal);
        QCOMPARE(returned, result);
        QVERIFY(!box.isVisible());
        // Hidden, not destroyed: it opens again.
        QCOMPARE(runModal(box, [&] { QTest::keyClick(box.OKButton, Qt::Key_Return); }), 1);
    }

    void centredAtTheFirstShowingOnly()
    {
        TAboutBox box;
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QPoint centre;
        QPoint first;
        QCOMPARE(runModal(box,
                          [&] {
                              // The outer size, frame included, is centred.
                              centre = centredOrigin(screen, box.frameGeometry().size());
                              first = box.pos();
                          }),
                 kStillOpen);
        // The platform must really add a frame; without one, centring the client area alone would
        // give the same point and go unnoticed.
        QVERIFY(box.frameGeometry().size() != box.size());
        QCOMPARE(first, centre);

        // Moved while open (as by its title bar) and closed: it comes back there.
        const QPoint elsewhere = centre + QPoint(-100, 37);
        QPoint second;
        QCOMPARE(runModal(box, [&] { box.move(elsewhere); }), kStillOpen);
        // The third showing of the same object. runModal() has hidden it twice by now, and neither
        // closing nor reopening may centre it again.
        QCOMPARE(runModal(box, [&] { second = box.pos(); }), kStillOpen);
        QCOMPARE(second, elsewhere);
    }
};

OLVIRTA_TEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
