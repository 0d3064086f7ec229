// SPDX-License-Identifier: MIT
// Both windows as a screen reader reads them through Qt's accessibility: what
// each control is, what it is called, its state and value, and the events
// that tell the reader of a change.
#include "app/errorbox.h"
#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "fabout/taboutbox.h"
#include "fabout/tlabel.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspinedit.h"
#include "main/tform1.h"
#include "platform/exceptions.h"
#include "testapp.h"
#include "testfiles.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace bmpwriter;

namespace {

// A 24-bit bitmap of `width` × `height` pixels, all one colour.
Bytes plainBitmap(int width, int height)
{
    // One row is built and repeated `height` times, so the order of rows in the file cannot matter
    // to a test. Rows in a BMP take a multiple of four bytes; the sizes used here, 48 and 20
    // pixels wide, give 144 and 60 bytes at three bytes a pixel and so need no padding.
    BmpFile file;
    file.width = width;
    file.height = height;
    std::vector<Bytes> rows(std::size_t(height),
                            bgrRow(std::vector<std::uint32_t>(std::size_t(width), 0x336699)));
    file.pixels = paddedRows(rows);
    return file.bytes();
}

// One event as the screen reader's side of Qt receives it.
struct Announcement {
    // Serves only to be compared with a known object. Recording it does not keep the object alive,
    // so it must not be followed once the windows are gone.
    QObject* object;
    QAccessible::Event type;
    // The row or item within `object` that the event is about, counted from 0; -1 when it is about
    // the object itself, as when a menu takes the focus.
    int child;
    QVariant value;           // value changes
    QAccessible::State state; // state changes: which states changed
};

// Takes every event Qt would hand to the platform's screen reader bridge.
class AnnouncementRecorder {
public:
    // The list is static and outlives the recorder, so it is emptied here; otherwise the next test
    // would start with this one's events, their object pointers stale.
    ~AnnouncementRecorder() { heard().clear(); }

    // Qt's update handler is a plain function pointer with no room for a context, so `record` has
    // to be static and so does the list it fills. Two recorders alive at once would therefore
    // share one list, and the first to go would empty it for both.
    static QList<Announcement>& heard()
    {
        static QList<Announcement> events;
        return events;
    }

    // The events of `type` about `object`, in order.
    static QList<Announcement> about(const QObject* object, QAccessible::Event type)
    {
        // The result is a copy, so a test may go on reading it after it has cleared `heard()` for
        // its next step.
        QList<Announcement> found;
        for (const Announcement& a : heard()) {
            if (a.object == object && a.type == type) {
                found.append(a);
            }
        }
        return found;
    }

private:
    static void record(QAccessibleEvent* event)
    {
        // The event belongs to whoever raised it and lasts only for this call, so what the tests
        // need is copied out. Value and state stay empty for the types that carry neither.
        Announcement a{event->object(), event->type(), event->child(), {}, {}};
        // The type tells which subclass the event is, and the casts rest on that alone: a
        // ValueChanged event is a QAccessibleValueChangeEvent, a StateChanged event a
        // QAccessibleStateChangeEvent.
        if (event->type() == QAccessible::ValueChanged) {
            a.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        } else if (event->type() == QAccessible::StateChanged) {
            a.state = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        }
        heard().append(a);
    }

    // Recording begins when the recorder is constructed, and `record` passes nothing on to another
    // handler. Tests create the recorder after their setup, so that showing the windows or setting
    // a start value is not counted among the events they check.
    ScopedReplacement<QAccessible::UpdateHandler> m_handler{QAccessible::installUpdateHandler,
                                                            record};
};

// Roles are compared by name so that a failing QCOMPARE prints words instead of two numbers.
QString roleName(QAccessible::Role role)
{
    // The name is looked up in Qt's own meta-object for the enum, so there is no table to maintain
    // here. A value without a key gives an empty string.
    const QMetaEnum roles = QAccessible::staticMetaObject.enumerator(
        QAccessible::staticMetaObject.indexOfEnumerator("Role"));
    return QString::fromLatin1(roles.valueToKey(role));
}

// The states a listener hears of, as a list of words; focus is left out, as
// it follows the window system's activation.
QString stateWords(const QAccessible::State& s)
{
    // The order of this table is the order of the words in the result, so expected strings must
    // follow it: a held-down button reads "pressed checkable checked", not "checked pressed". A
    // state with no entry here goes unseen by the tests that compare these words. The casts turn
    // one-bit fields into plain bools.
    const std::pair<bool, const char*> words[] = {
        {bool(s.disabled), "disabled"},     {bool(s.invisible), "invisible"},
        {bool(s.focusable), "focusable"},   {bool(s.selectable), "selectable"},
        {bool(s.selected), "selected"},     {bool(s.pressed), "pressed"},
        {bool(s.checkable), "checkable"},   {bool(s.checked), "checked"},
        {bool(s.defaultButton), "default"}, {bool(s.editable), "editable"},
        {bool(s.readOnly), "readOnly"},     {bool(s.expandable), "expandable"},
        {bool(s.expanded), "expanded"},     {bool(s.collapsed), "collapsed"},
    };
    QStringList on;
    for (const auto& [set, word] : words) {
        if (set) {
            on << QString::fromLatin1(word);
        }
    }
    // With no state set the result is an empty string, which is what the rows for plain panels and
    // pictures expect.
    return on.join(u' ');
}

// The node of `object` found by walking down from `root`, as a reader walks
// the tree; nullptr when it cannot be reached.
QAccessibleInterface* reach(QAccessibleInterface* root, const QObject* object)
{
    // Covers both a root for which Qt has no interface and a null child handed down by the loop
    // below.
    if (root == nullptr) {
        return nullptr;
    }
    if (root->object() == object) {
        return root;
    }
    // Depth first, each child's whole subtree before its next sibling, and the first match ends
    // the search.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // A node may hand out a child that names another node as its parent; following it would
        // count an object as reachable by a path a reader could not retrace. A child with no
        // parent at all is still followed, and a null child falls through to the recursive call,
        // which returns nullptr at once.
        if (child != nullptr && child->parent() != nullptr &&
            child->parent()->object() != root->object()) {
            continue; // not this node's own child
        }
        if (QAccessibleInterface* found = reach(child, object)) {
            return found;
        }
    }
    return nullptr;
}

// Qt keeps the interface in a cache and drops it along with its object, so callers neither delete
// it nor hold it beyond the life of the windows.
QAccessibleInterface* interfaceOf(QObject* object)
{
    // This yields an interface even for an object that is missing from its window's tree, so it
    // cannot prove that a reader gets there; `reach` is for that.
    return QAccessible::queryAccessibleInterface(object);
}

// The objects `iface` stands in `relation` to.
QList<QObject*> related(QAccessibleInterface* iface, QAccessible::Relation relation)
{
    QList<QObject*> objects;
    // Relations are bit flags and one pair may carry several, hence the test by `&`. Testing again
    // here also keeps the result right for an interface that returns more than the relation asked
    // for.
    for (const auto& [other, kind] : iface->relations(relation)) {
        if (kind & relation) {
            objects << other->object();
        }
    }
    return objects;
}

// Both windows, the main one started in a folder of its own with two
// bitmaps and a subfolder, on one fixed volume.
class Windows {
public:
    // One root volume by default, so the drive box has the single entry "/: [sistem]" on whatever
    // machine the tests run. A test that needs a second choice passes its own list.
    explicit Windows(QList<MountRecord> volumes = {{"/", "/dev/sda1", "ext4", "sistem", false}})
    {
        // Resolves symbolic links in the temporary path, so that the folder name the tests compare
        // with is that of the real folder.
        m_folder = QDir(m_dir.path()).canonicalPath();
        // The files have to exist before the form does, as the form lists the folder when it
        // starts. Tests count on the resulting rows: kalem.bmp is row 0 and silgi.bmp row 1.
        writeTestFile(m_folder + QStringLiteral("/kalem.bmp"), plainBitmap(48, 16));
        writeTestFile(m_folder + QStringLiteral("/silgi.bmp"), plainBitmap(20, 10));
        QDir(m_folder).mkdir(QStringLiteral("alt"));
        {
            // Held to the end of the inner block, so the form is created and shown with the test
            // folder as the current one, and the change of folder is over before the wait that
            // follows.
            const auto start = currentFolderFor(m_folder);
            form = std::make_unique<TForm1>();
            // The list is captured by copy, because the box may ask for its volumes long after
            // this constructor's parameter is gone.
            form->DriveComboBox1->setVolumeSource([volumes] { return volumes; });
            about = std::make_unique<TAboutBox>();
            // Fills in the free space and memory figures, which the captions would otherwise lack.
            // The box is not shown here; tests that need it on screen show it themselves.
            about->FormCreate(about.get());
            form->setAboutBox(about.get());
            form->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    QString folder() const { return m_folder; }

    void pick(const QString& name) const
    {
        // The file is looked up by its text and its position in `Items()` taken as the model row,
        // so a test does not depend on where the file is sorted.
        TFileListBox* list = form->FileListBox1;
        const auto& items = list->Items();
        const auto it =
            std::find_if(items.begin(), items.end(),
                         [&](const TFileListBox::Entry& entry) { return entry.text == name; });
        QVERIFY2(it != items.end(), qPrintable(name + " is not listed"));
        // `visualRect` answers in viewport coordinates and an item view takes its mouse input
        // through the viewport, so the click goes there and not to the list itself. A real click
        // also runs the selection, the pick handler and the announcements in the order a user
        // would cause them.
        const QRect row = list->visualRect(list->model()->index(int(it - items.begin()), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    }

    QWidget* main(const char* name) const { return form->findChild<QWidget*>(name); }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TAboutBox> about;

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in `_data`
// supplies the rows for the slot of the same name, which then runs once per row. The tests build a
// `Windows` of their own, so a pick or a changed count in one does not reach the next.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the tests. If it fails Qt Test runs none of them, which is right here:
    // with accessibility inactive, missing announcements would say nothing about the controls.
    void initTestCase()
    {
        // As when a screen reader runs: Qt's controls announce their changes
        // only then.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
    }

    void everyControlIsReachable_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("states");
        // May hold %folder, %free and %memory. These rows are made before any window exists, so
        // the test puts the actual values in later.
        QTest::addColumn<QString>("description");
        // The control's name doubles as the row's tag, so it has to be unique across both windows.
        // Names and descriptions are passed as QString because they hold Turkish letters, read as
        // UTF-8; the other texts are plain ASCII, for which Latin-1 will do.
        auto row = [](const char* window, const char* control, QAccessible::Role role,
                      const QString& name, const char* states, const QString& description = {}) {
            QTest::addRow("%s", control)
                << QString::fromLatin1(window) << QString::fromLatin1(control) << role << name
                << QString::fromLatin1(states) << description;
        };
        row("main", "Form1", QAccessible::Window, "Olvirta", "");
        row("main", "Label1", QAccessible::StaticText, "Glyphs Sayısı :", "readOnly");
        // A list's description names its cursor row and what the row says.
        row("main", "FileListBox1", QAccessible::List, "Dosyalar", "focusable",
            "kalem.bmp, seçili değil");
        row("main", "DirectoryListBox1", QAccessible::List, "Klasörler", "focusable",
            "%folder, geçerli klasör");
        row("main", "DriveComboBox1", QAccessible::ComboBox, "Sürücü",
            "focusable expandable collapsed");
        // The number box has no caption of its own and is expected to carry the text of Label1;
        // the tie between the two is checked in labelsAreTiedToWhatTheyCaption.
        row("main", "SpinEdit1", QAccessible::SpinBox, "Glyphs Sayısı :", "focusable editable");
        // The space at the end belongs to the expected name, as the comparison is exact.
        row("main", "GroupBox1", QAccessible::Grouping, "Resmin butonlar üzerindeki hali ", "");
        // Before any pick there is no picture, but the count is already in the description: the
        // number box starts at 2. The empty states also say that a glyph button does not take the
        // keyboard focus.
        row("main", "SpeedButton1", QAccessible::Button, "Normal", "", "Resim yok, 2 hücre");
        row("main", "SpeedButton2", QAccessible::Button, "Devre dışı", "disabled",
            "Resim yok, 2 hücre");
        // Starts held down, which shows twice: as the states pressed and checked, and as a last
        // word in the description.
        row("main", "SpeedButton3", QAccessible::Button, "Basılı", "pressed checkable checked",
            "Resim yok, 2 hücre, basılı");
        // Has neither name nor description, yet must still be found in the tree with the right
        // role.
        row("main", "Panel1", QAccessible::Pane, "", "");
        row("main", "Image1", QAccessible::Graphic, "Önizleme", "", "Resim yok");
        // The dialog's description gathers the box's texts in one string, so changing one of those
        // labels means changing this row as well as the label's own.
        row("about", "AboutBox", QAccessible::Dialog, "Olvirta Hakkında...", "",
            "Olvirta, © 2024 Olvirta Ekibi, olvirta@example.org, "
            "http://www.example.org/olvirta, Sürücünüzdeki Boş Yer : %free, "
            "Kullanılabilir Bellek : %memory");
        row("about", "ProgramIcon", QAccessible::Graphic, "Program simgesi", "readOnly");
        row("about", "ProductName", QAccessible::Paragraph, "Olvirta", "readOnly");
        row("about", "web", QAccessible::Paragraph, "http://www.example.org/olvirta", "readOnly");
        row("about", "Bevel1", QAccessible::Separator, "", "");
        // The figures beside Label2 and Label3 have no rows here, since their names are the
        // machine's current values; aboutBoxFiguresAreNamedByTheirText covers them.
        row("about", "Label2", QAccessible::StaticText, "Sürücünüzdeki Boş Yer :", "readOnly");
        row("about", "Label3", QAccessible::StaticText, "Kullanılabilir Bellek :", "readOnly");
        row("about", "Label4", QAccessible::Paragraph, "olvirta@example.org", "readOnly");
        row("about", "Label5", QAccessible::Paragraph, "© 2024 Olvirta Ekibi", "readOnly");
        row("about", "OKButton", QAccessible::Button, "Tamam", "focusable default");
    }
    void everyControlIsReachable()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, states);
        QFETCH(QString, description);
        Windows windows;
        QWidget* root = windows.form.get();
        if (window == u"about") {
            windows.about->show();
            QVERIFY(QTest::qWaitForWindowExposed(windows.about.get()));
            root = windows.about.get();
        }
        // `findChild` looks only at descendants, so the rows for the windows themselves, Form1 and
        // AboutBox, have to be matched against the root first.
        QObject* object = root->objectName() == control
                              ? root
                              : root->findChild<QObject*>(control, Qt::FindChildrenRecursively);
        QVERIFY2(object != nullptr, qPrintable(control));

        // The node is found by walking from the window, because asking Qt for the object's
        // interface directly would succeed even if no parent listed it.
        QAccessibleInterface* node = reach(interfaceOf(root), object);
        QVERIFY2(node != nullptr, "not reachable from its window");
        QCOMPARE(roleName(node->role()), roleName(role));
        QCOMPARE(node->text(QAccessible::Name), name);
        QCOMPARE(stateWords(node->state()), states);
        // The start folder is the test's own, the About box's figures the machine's.
        const QString expected =
            QString(description)
                .replace(QStringLiteral("%folder"), QFileInfo(windows.folder()).fileName())
                .replace(QStringLiteral("%free"), windows.about->Bosyer->caption())
                .replace(QStringLiteral("%memory"), windows.about->Memory->caption());
        // A row without placeholders is compared as written, and one without a description must
        // give an empty string. The figures are taken from the captions of this same About box, so
        // free space that changes between runs cannot break the comparison.
        QCOMPARE(node->text(QAccessible::Description), expected);
    }

    void aboutBoxHidesTheShadowCopies()
    {
        // Each title is drawn twice, a copy beneath another as its shadow; a
        // reader reads it once, from the copy on top.
        Windows windows;
        windows.about->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.about.get()));
        QAccessibleInterface* dialog = interfaceOf(windows.about.get());
        // The casts give the list one element type, whatever the class of each label.
        for (QObject* shadow : {static_cast<QObject*>(windows.about->Label1),
                                static_cast<QObject*>(windows.about->Copyright)}) {
            QVERIFY2(reach(dialog, shadow) == nullptr, qPrintable(shadow->objectName()));
        }
        // That the shadows are gone is only half of it, since the walk above would also pass if
        // both copies had vanished. Counting the names among the dialog's children shows that
        // exactly one of each title is left to be read.
        QStringList names;
        for (int i = 0; i < dialog->childCount(); ++i) {
            names << dialog->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(names.count(QStringLiteral("Olvirta")), 1);
        QCOMPARE(names.count(QStringLiteral("© 2024 Olvirta Ekibi")), 1);
    }

    void aboutBoxFiguresAreNamedByTheirText()
    {
        Windows windows;
        TAboutBox& about = *windows.about;
        AnnouncementRecorder recorder;
        // The fixture has already filled the figures once, before there was a recorder. They are
        // filled again here so that the change of name can be heard.
        about.FormCreate(&about);
        for (TLabel* figure : {about.Memory, about.Bosyer}) {
            QVERIFY(figure->caption().endsWith(u"B")); // " KB", " MB": set, not the placeholder
            // A figure's name is its own caption and not that of the label beside it, so that a
            // reader says the number.
            QCOMPARE(interfaceOf(figure)->text(QAccessible::Name), figure->caption());
            QCOMPARE(recorder.about(figure, QAccessible::NameChanged).size(), 1);
        }
    }

    // The dialog is not shown in this test: its tree and the order of its children must be right
    // before it appears.
    void aboutBoxReadsTopToBottom()
    {
        Windows windows;
        QAccessibleInterface* dialog = interfaceOf(windows.about.get());
        QStringList order;
        for (int i = 0; i < dialog->childCount(); ++i) {
            // Index and child must undo each other and each child must name the dialog as its
            // parent; a reader steps to the next sibling by going up, asking for the index and
            // coming down one further.
            QCOMPARE(dialog->indexOfChild(dialog->child(i)), i);
            QCOMPARE(dialog->child(i)->parent()->object(), windows.about.get());
            // Collected by object name, so the expected list below also pins which controls are
            // present: the two shadow labels are not among the eleven.
            order << dialog->child(i)->object()->objectName();
        }
        QCOMPARE(order,
                 QStringList({"ProgramIcon", "ProductName", "Label5", "Label4", "web", "Bevel1",
                              "Label2", "Bosyer", "Label3", "Memory", "OKButton"}));
    }

    // One row for each pair of caption and captioned control; both directions of the tie are
    // checked from the same row.
    void labelsAreTiedToWhatTheyCaption_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("captioned");
        QTest::newRow("number box") << "main"
                                    << "Label1"
                                    << "SpinEdit1";
        QTest::newRow("free space") << "about"
                                    << "Label2"
                                    << "Bosyer";
        QTest::newRow("memory") << "about"
                                << "Label3"
                                << "Memory";
    }
    void labelsAreTiedToWhatTheyCaption()
    {
        QFETCH(QString, window);
        QFETCH(QString, label);
        QFETCH(QString, captioned);
        Windows windows;
        QWidget* root = window == u"main" ? static_cast<QWidget*>(windows.form.get())
                                          : static_cast<QWidget*>(windows.about.get());
        QObject* labelObject = root->findChild<QObject*>(label);
        QObject* captionedObject = root->findChild<QObject*>(captioned);
        // The relation asked for says what the other object is to this one. From the label,
        // Labelled leads to the control it captions; from the control, Label leads back. Each list
        // must hold that one object and no other.
        QCOMPARE(related(interfaceOf(labelObject), QAccessible::Labelled),
                 QList<QObject*>({captionedObject}));
        QCOMPARE(related(interfaceOf(captionedObject), QAccessible::Label),
                 QList<QObject*>({labelObject}));
    }

    void numberBoxValueAndRange()
    {
        Windows windows;
        QAccessibleInterface* box = interfaceOf(windows.form->SpinEdit1);
        QAccessibleValueInterface* value = box->valueInterface();
        QVERIFY(value != nullptr);
        // The starting state that other tests build on: the value 2 in a range from 1 to 4, in
        // steps of 1.
        QCOMPARE(value->currentValue().toInt(), 2);
        QCOMPARE(value->minimumValue().toInt(), 1);
        QCOMPARE(value->maximumValue().toInt(), 4);
        QCOMPARE(value->minimumStepSize().toInt(), 1);
        QAccessibleTextInterface* text = box->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("2"));

        // Typed text outside the range is reported as it reads, unclamped, as
        // the buttons are handed it.
        windows.form->SpinEdit1->setFocus();
        // With the whole text selected the 7 replaces the 2; typed beside it, the result would be
        // a two-digit number.
        windows.form->SpinEdit1->selectAll();
        QTest::keyClicks(windows.form->SpinEdit1, QStringLiteral("7"));
        QCOMPARE(value->currentValue().toInt(), 7);
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("7"));

        // Set by a reader, a value is limited to the range like a step.
        value->setCurrentValue(9);
        QCOMPARE(windows.form->SpinEdit1->text(), QStringLiteral("4"));
        // Shows that the limited value went through the change handler to the buttons and was not
        // merely written into the box: 9 was asked for, 4 arrives.
        QCOMPARE(windows.form->SpeedButton1->NumGlyphs(), 4);
    }

    void numberBoxStepAnnouncesTheNewValue_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariantList>("announced");
        QTest::newRow("up from 2") << "2" << int(Qt::Key_Up) << QVariantList{3};
        QTest::newRow("down from 2") << "2" << int(Qt::Key_Down) << QVariantList{1};
        // At the upper end of the range a step leaves the value alone, and no event at all may be
        // sent.
        QTest::newRow("up at 4 changes nothing") << "4" << int(Qt::Key_Up) << QVariantList{};
        // The digit is added after the 2, which makes 23. That is far above 4, but typed text is
        // announced as it reads and limited only later, when the focus leaves.
        QTest::newRow("typed digit") << "2" << int(Qt::Key_3) << QVariantList{23};
    }
    void numberBoxStepAnnouncesTheNewValue()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QVariantList, announced);
        Windows windows;
        TSpinEdit* box = windows.form->SpinEdit1;
        box->setValue(start.toInt());
        box->setFocus();
        // Puts the cursor at the end with nothing selected. Entering the box selects its whole
        // text, and the typed 3 would then replace the 2 and give 3 where 23 is expected.
        box->setCursorPosition(int(box->text().size()));
        AnnouncementRecorder recorder;
        QTest::keyClick(box, Qt::Key(key));
        QVariantList values;
        // Values are gathered in order, so the comparison catches a second announcement of the
        // same value as well as a wrong one.
        for (const Announcement& a : recorder.about(box, QAccessible::ValueChanged)) {
            values << a.value;
        }
        QCOMPARE(values, announced);
    }

    void numberBoxReportsNoWholeTextSelection()
    {
        // Entering selects the whole text, so that typing replaces the value;
        // that selection is no news to a listener. A part selected is.
        Windows windows;
        TSpinEdit* box = windows.form->SpinEdit1;
        QAccessibleTextInterface* text = interfaceOf(box)->textInterface();
        box->setValue(3);
        box->selectAll();
        QCOMPARE(text->selectionCount(), 0);
        // Two characters are needed for a selection that is not the whole text. 34 is out of
        // range, but text set this way stays as it is.
        box->setText(QStringLiteral("34"));
        // Start 1 and length 1 select the "4" alone. The accessible selection is given as start
        // and end, the end exclusive, hence 1 and 2 below.
        box->setSelection(1, 1);
        QCOMPARE(text->selectionCount(), 1);
        // -1 is no valid offset, so a call that left the two untouched would fail the comparison.
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(1, 2));
    }

    void numberBoxClampIsAnnouncedBeforeTheFocusLeaves()
    {
        // Put back into the range on leaving, the value is announced while the
        // box still has the focus, so that a reader says it.
        Windows windows;
        TSpinEdit* box = windows.form->SpinEdit1;
        windows.form->activateWindow();
        box->setFocus();
        // Activation comes from the window system some time after the request, so the focus is
        // waited for. Until the box really has it, there is nothing for it to lose.
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("9"));
        // Created after the typing, so the ValueChanged for the 9 is not in the list and the one
        // expected below can only be the return to 4.
        AnnouncementRecorder recorder;
        windows.form->FileListBox1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(windows.form->FileListBox1->hasFocus());
        QList<QAccessible::Event> order;
        // All the events are searched, not just the box's: the Focus event belongs to the file
        // list, and what matters is the order between the two objects.
        for (const Announcement& a : AnnouncementRecorder::heard()) {
            if (a.type == QAccessible::ValueChanged || a.type == QAccessible::Focus) {
                order.append(a.type);
            }
        }
        QCOMPARE(order, QList<QAccessible::Event>({QAccessible::ValueChanged, QAccessible::Focus}));
        // The comparison above has returned on failure, so there is a first element to read here.
        QCOMPARE(recorder.about(box, QAccessible::ValueChanged).at(0).value, QVariant(4));
    }

    void numberBoxActionsStep()
    {
        Windows windows;
        QAccessibleActionInterface* actions =
            interfaceOf(windows.form->SpinEdit1)->actionInterface();
        QVERIFY(actions != nullptr);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
        actions->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(windows.form->SpinEdit1->text(), QStringLiteral("3"));
        QCOMPARE(windows.form->SpeedButton3->NumGlyphs(), 3); // the change handler ran
        // Three steps down from 3 go to 2, then 1, then stay at 1, which shows that the action
        // keeps to the lower end of the range.
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(windows.form->SpinEdit1->text(), QStringLiteral("1"));
    }

    void pickingAFileRedescribesThePreviewAndTheButtons()
    {
        Windows windows;
        TForm1& form = *windows.form;
        AnnouncementRecorder recorder;
        windows.pick(QStringLiteral("kalem.bmp"));

        // Exactly one event for the pick; a second would have a reader repeat itself.
        QCOMPARE(recorder.about(form.Image1, QAccessible::DescriptionChanged).size(), 1);
        QCOMPARE(interfaceOf(form.Image1)->text(QAccessible::Description),
                 QStringLiteral("kalem.bmp, 48 × 16 piksel"));
        QAccessibleImageInterface* image = interfaceOf(form.Image1)->imageInterface();
        QVERIFY(image != nullptr);
        QCOMPARE(image->imageSize(), QSize(48, 16));
        // A reader works in screen coordinates, so the position is the global one of the picture's
        // top left corner.
        QCOMPARE(image->imagePosition(), form.Image1->mapToGlobal(QPoint(0, 0)));
        // Endings in step with `buttons` below: only the third button is held down, and its
        // description says so.
        const QStringList states{QString(), QString(), QStringLiteral(", basılı")};
        const QList<TSpeedButton*> buttons{form.SpeedButton1, form.SpeedButton2, form.SpeedButton3};
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(recorder.about(buttons[i], QAccessible::DescriptionChanged).size(), 1);
            QCOMPARE(interfaceOf(buttons[i])->text(QAccessible::Description),
                     QStringLiteral("kalem.bmp, 48 × 16 piksel, 2 hücre") + states[i]);
        }

        // A new count redescribes the buttons, not the preview.
        recorder.heard().clear();
        form.SpinEdit1->setValue(4);
        QCOMPARE(recorder.about(form.Image1, QAccessible::DescriptionChanged).size(), 0);
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(recorder.about(buttons[i], QAccessible::DescriptionChanged).size(), 1);
            QCOMPARE(interfaceOf(buttons[i])->text(QAccessible::Description),
                     QStringLiteral("kalem.bmp, 48 × 16 piksel, 4 hücre") + states[i]);
        }
    }

    void pickedEntrySaysWhatThePickDid()
    {
        Windows windows;
        TFileListBox* files = windows.form->FileListBox1;
        QAccessibleInterface* list = interfaceOf(files);
        // silgi.bmp is picked first so that its entry once had a result to tell. The check on row
        // 1 below then shows that the next pick takes it away, not merely that it was never there.
        windows.pick(QStringLiteral("silgi.bmp"));
        windows.pick(QStringLiteral("kalem.bmp"));
        const QString shown =
            QStringLiteral("Önizleme ve düğmeler: kalem.bmp, 48 × 16 piksel, 2 hücre");
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("kalem.bmp"));
        QCOMPARE(list->child(0)->text(QAccessible::Description), shown);
        // Only the picked entry says what a pick did.
        QCOMPARE(list->child(1)->text(QAccessible::Description), QString());
        // The list names its cursor row and what it says; where-am-I reads it.
        QCOMPARE(list->text(QAccessible::Description), QStringLiteral("kalem.bmp, ") + shown);
        // What the entry says follows the count the buttons take later.
        windows.form->SpinEdit1->setValue(3);
        // No file is picked again in between: the entry must follow the buttons from 2 cells to 3
        // by itself.
        QCOMPARE(list->child(0)->text(QAccessible::Description),
                 QStringLiteral("Önizleme ve düğmeler: kalem.bmp, 48 × 16 piksel, 3 hücre"));
    }

    void pickIsAnnouncedBeforeItRuns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        // On entry the cursor stands on row 0 without selecting it, so this key press selects the
        // row and does not move.
        QTest::newRow("the first Down, the cursor staying on row 0") << "Down" << 0;
        QTest::newRow("a click on the cursor row") << "click" << 0;
        QTest::newRow("a click on another row") << "click" << 1;
    }
    void pickIsAnnouncedBeforeItRuns()
    {
        // The reader is told of the row before the pick, and asks for what the
        // row says once the pick is done; so the row's news precedes the focus.
        QFETCH(QString, how);
        QFETCH(int, row);
        Windows windows;
        TFileListBox* files = windows.form->FileListBox1;
        windows.form->activateWindow();
        files->setFocus();
        QTRY_VERIFY(files->hasFocus());
        AnnouncementRecorder recorder;
        // The types of the events about the one row, in the order heard. It is called twice, once
        // as the pick starts and once after it, and the difference is what the pick itself caused.
        const auto aboutRow = [files, row] {
            QList<QAccessible::Event> events;
            for (const Announcement& a : AnnouncementRecorder::heard()) {
                if (a.object == files && a.child == row) {
                    events << a.type;
                }
            }
            return events;
        };
        // Stays empty if the handler is never called, and the comparison below then fails.
        QList<QAccessible::Event> atPick;
        // The form's own handler is kept and called from the replacement, so the pick still loads
        // the file; the snapshot has to be taken before that call.
        const auto pick = files->OnClick;
        files->OnClick = [&](QObject* sender) {
            atPick = aboutRow();
            pick(sender);
        };
        if (how == u"Down") {
            QTest::keyClick(files, Qt::Key_Down);
        } else {
            const QRect rect = files->visualRect(files->model()->index(row, 0));
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, rect.center());
        }
        QCOMPARE(atPick,
                 QList<QAccessible::Event>({QAccessible::SelectionAdd,
                                            QAccessible::DescriptionChanged, QAccessible::Focus}));
        // Then, once the pick is done, the row's description changes again.
        QCOMPARE(aboutRow().mid(atPick.size()),
                 QList<QAccessible::Event>({QAccessible::DescriptionChanged}));
    }

    // A pick that fails must leave the picture, the buttons' glyphs and what is said of them as
    // the last good pick left them, and change only the entries in the list.
    void failedPickLeavesTheDescriptions()
    {
        // Collects the error texts in place of a box on screen, so it has to be there before the
        // failing pick.
        ErrorBoxRecorder box;
        Windows windows;
        TForm1& form = *windows.form;
        // A good pick first, so that there are descriptions to be left alone and an entry whose
        // text should go.
        windows.pick(QStringLiteral("kalem.bmp"));
        // The list has been read already and still shows the file, so it can be clicked; opening
        // it is what fails.
        QFile::remove(windows.folder() + QStringLiteral("/silgi.bmp"));
        AnnouncementRecorder recorder;
        windows.pick(QStringLiteral("silgi.bmp"));
        QCOMPARE(box.texts.size(), 1); // "Cannot open file ..."
        QCOMPARE(recorder.about(form.Image1, QAccessible::DescriptionChanged).size(), 0);
        QCOMPARE(interfaceOf(form.Image1)->text(QAccessible::Description),
                 QStringLiteral("kalem.bmp, 48 × 16 piksel"));
        // The entry picked says that its pick failed; the error box says why.
        QAccessibleInterface* list = interfaceOf(form.FileListBox1);
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("silgi.bmp"));
        QCOMPARE(list->child(1)->text(QAccessible::Description), QStringLiteral("Yüklenemedi"));
        // The preview still shows kalem.bmp, but its entry no longer speaks of it: only the last
        // entry picked tells of a pick.
        QCOMPARE(list->child(0)->text(QAccessible::Description), QString());
    }

    void emptyFileIsDescribedAsEmpty()
    {
        Windows windows;
        // Zero bytes. Such a file counts as an empty picture and not as a failed load, so no error
        // box is involved.
        writeTestFile(windows.folder() + QStringLiteral("/bos.bmp"), {});
        const QString folder = windows.folder();
        // The new file was written after the form had listed the folder. Going to the root and
        // back makes the list read the folder again, so that `pick` finds it.
        windows.form->FileListBox1->setDirectory(QByteArrayLiteral("/"));
        windows.form->FileListBox1->setDirectory(QFile::encodeName(folder));
        windows.pick(QStringLiteral("bos.bmp"));
        QCOMPARE(interfaceOf(windows.form->Image1)->text(QAccessible::Description),
                 QStringLiteral("bos.bmp, boş resim"));
        // The count is still given with an empty picture, as it comes from the number box and not
        // from the file.
        QCOMPARE(interfaceOf(windows.form->SpeedButton1)->text(QAccessible::Description),
                 QStringLiteral("bos.bmp, boş resim, 2 hücre"));
    }

    void fileListFocusFollowsTheKeyboard()
    {
        Windows windows;
        TFileListBox* list = windows.form->FileListBox1;
        QAccessibleInterface* node = interfaceOf(list);
        // The two bitmaps and nothing else: the subfolder alt belongs to the folder list.
        QCOMPARE(node->childCount(), 2);
        QCOMPARE(node->child(0)->role(), QAccessible::ListItem);
        QCOMPARE(node->child(0)->text(QAccessible::Name), QStringLiteral("kalem.bmp"));
        QCOMPARE(node->child(1)->text(QAccessible::Name), QStringLiteral("silgi.bmp"));

        windows.form->activateWindow();
        // The focus is put elsewhere first, so that the file list is truly entered afterwards and
        // its Focus event falls within the recording.
        windows.form->DirectoryListBox1->setFocus();
        QTRY_VERIFY(windows.form->DirectoryListBox1->hasFocus());
        AnnouncementRecorder recorder;
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(recorder.about(list, QAccessible::Focus).size(), 1);
        // Entering, the focus rectangle stands on the first row, unselected;
        // the list's description says so.
        QVERIFY(node->child(0)->state().focused);
        // `stateWords` leaves the focus out, which is why it is checked on its own; here the row
        // has the focus rectangle but is not selected.
        QCOMPARE(stateWords(node->child(0)->state()), QStringLiteral("focusable selectable"));
        QCOMPARE(node->text(QAccessible::Description), QStringLiteral("kalem.bmp, seçili değil"));

        // Removes the Focus event of entering the list, which would otherwise stand in front of
        // the rows collected below.
        recorder.heard().clear();
        QTest::keyClick(list, Qt::Key_Down); // selects the first row where it stands
        QCOMPARE(recorder.about(list, QAccessible::SelectionAdd).size(), 1);
        QCOMPARE(recorder.about(list, QAccessible::SelectionAdd).at(0).child, 0);
        // Down to row 1 and Up again to row 0; with the first Down that makes the sequence 0, 1,
        // 0.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Up);
        QList<int> focusedRows;
        for (const Announcement& a : recorder.about(list, QAccessible::Focus)) {
            focusedRows << a.child;
        }
        // The first Down tells of row 0 though the cursor stays there: the
        // user chose it.
        QCOMPARE(focusedRows, QList<int>({0, 1, 0}));
        QVERIFY(node->child(0)->state().focused);
        QCOMPARE(stateWords(node->child(0)->state()),
                 QStringLiteral("focusable selectable selected"));
        QVERIFY(!node->child(1)->state().focused);
        QCOMPARE(stateWords(node->child(1)->state()), QStringLiteral("focusable selectable"));
    }

    void folderRowsSayWhereTheyLead()
    {
        Windows windows;
        TDirectoryListBox* folders = windows.form->DirectoryListBox1;
        QAccessibleInterface* node = interfaceOf(folders);
        const int rows = int(folders->rows().size());
        QCOMPARE(node->childCount(), rows);
        QCOMPARE(node->child(0)->text(QAccessible::Name), QStringLiteral("/"));
        QCOMPARE(node->child(0)->text(QAccessible::Description), QStringLiteral("üst klasör"));
        // How deep the temporary folder lies differs from machine to machine, so its row is asked
        // for and not written as a number. Only the ends are fixed: the root is row 0, and alt,
        // the sole subfolder, is the last.
        const int current = folders->currentFolderRow();
        QCOMPARE(node->child(current)->text(QAccessible::Name),
                 QFileInfo(windows.folder()).fileName());
        QCOMPARE(node->child(current)->text(QAccessible::Description),
                 QStringLiteral("geçerli klasör"));
        QVERIFY(node->child(current)->state().selected);
        QCOMPARE(node->child(rows - 1)->text(QAccessible::Name), QStringLiteral("alt"));
        QCOMPARE(node->child(rows - 1)->text(QAccessible::Description),
                 QStringLiteral("alt klasör"));
    }

    void driveBoxValueAndEntries()
    {
        Windows windows;
        TDriveComboBox* drives = windows.form->DriveComboBox1;
        QAccessibleInterface* node = interfaceOf(drives);
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("/: [sistem]"));
        // The box has its list as the one child, and the entries hang below that list, not
        // directly below the box.
        QCOMPARE(node->childCount(), 1);
        QAccessibleInterface* list = node->child(0);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->parent()->object(), drives);
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("/: [sistem]"));
        QVERIFY(list->child(0)->state().selected); // the choice, where readers look for it

        QAccessibleActionInterface* actions = node->actionInterface();
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        // The same action opens the list and, sent again, closes it. Both changes are waited for,
        // as the popup comes and goes through the window system.
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(node->state().expanded);
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(!node->state().expanded);
    }

    void driveBoxChoiceIsItsText()
    {
        ErrorBoxRecorder box; // the second volume is not there to be entered
        Windows windows({{"/", "/dev/sda1", "ext4", "sistem", false},
                         {"/media/usb", "/dev/sdb1", "vfat", "bellek", false}});
        TDriveComboBox* drives = windows.form->DriveComboBox1;
        QAccessibleTextInterface* text = interfaceOf(drives)->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("/: [sistem]"));
        // Highlighted while the box has the keyboard, and then reported selected.
        QCOMPARE(text->selectionCount(), 0);
        windows.form->activateWindow();
        drives->setFocus();
        QTRY_VERIFY(drives->hasFocus());
        QCOMPARE(text->selectionCount(), 1);
        // Seeded with -1 so that offsets left unwritten cannot pass for a selection starting at 0.
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        // The selection must run from the first character to past the last, that is, cover the
        // whole choice.
        QCOMPARE(std::pair(start, end), std::pair(0, text->characterCount()));

        // A new choice is a new text: the new one in, then the old one out,
        // and no move of the focus into the list, which is not shown.
        QVERIFY(drives->count() > 1);
        AnnouncementRecorder recorder;
        const QString before = drives->currentText();
        // With two entries this goes to the other one whichever is current: 1 - 0 is 1 and 1 - 1
        // is 0.
        drives->setCurrentIndex(1 - drives->currentIndex());
        const QList<Announcement> inserted = recorder.about(drives, QAccessible::TextInserted);
        const QList<Announcement> removed = recorder.about(drives, QAccessible::TextRemoved);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(text->text(0, text->characterCount()), drives->currentText());
        // Guards the counts above: had the choice sprung back to the old volume, the events would
        // not describe a new text.
        QVERIFY(drives->currentText() != before);
        QCOMPARE(recorder.about(drives->view(), QAccessible::Focus).size(), 0);
        // The hidden list must follow as well, since a reader looks there for the selected entry.
        QVERIFY(drives->view()->selectionModel()->isSelected(
            drives->model()->index(drives->currentIndex(), 0)));
    }

    void glyphButtonStatesAreAnnounced()
    {
        Windows windows;
        TForm1& form = *windows.form;
        AnnouncementRecorder recorder;

        // Held with the mouse, the normal button is pressed until released.
        QTest::mousePress(form.SpeedButton1, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(interfaceOf(form.SpeedButton1)->state().pressed);
        QTest::mouseRelease(form.SpeedButton1, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!interfaceOf(form.SpeedButton1)->state().pressed);
        // One event for the press and one for the release.
        const auto pressed = recorder.about(form.SpeedButton1, QAccessible::StateChanged);
        QCOMPARE(pressed.size(), 2);
        // The event tells which states changed, not what they became, so `pressed` is set in both,
        // although the second one means that the button is up again.
        QVERIFY(pressed.at(0).state.pressed && pressed.at(1).state.pressed);
        QVERIFY(!pressed.at(0).state.checked);

        // A click raises the held-down one: neither checked nor pressed any more.
        recorder.heard().clear();
        QTest::mouseClick(form.SpeedButton3, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(stateWords(interfaceOf(form.SpeedButton3)->state()), QStringLiteral("checkable"));
        // Checked and pressed go off together and must come in a single event, or a reader would
        // speak twice for one click.
        const auto raised = recorder.about(form.SpeedButton3, QAccessible::StateChanged);
        QCOMPARE(raised.size(), 1);
        QVERIFY(raised.at(0).state.checked && raised.at(0).state.pressed);

        // The disabled one never reacts and says nothing.
        recorder.heard().clear();
        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(recorder.about(form.SpeedButton2, QAccessible::StateChanged).size(), 0);
    }

    void glyphButtonActions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("normal") << "SpeedButton1"
                                << QStringList{QAccessibleActionInterface::pressAction()};
        // Offers no action at all, but still has an action interface, so a reader gets an empty
        // list.
        QTest::newRow("disabled") << "SpeedButton2" << QStringList{};
        // The lists are compared in order, press before toggle.
        QTest::newRow("held down") << "SpeedButton3"
                                   << QStringList{QAccessibleActionInterface::pressAction(),
                                                  QAccessibleActionInterface::toggleAction()};
    }
    void glyphButtonActions()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, actions);
        Windows windows;
        auto* control = windows.form->findChild<TSpeedButton*>(button);
        QAccessibleActionInterface* node = interfaceOf(control)->actionInterface();
        QVERIFY(node != nullptr);
        QCOMPARE(node->actionNames(), actions);

        int clicks = 0;
        // Takes the place of the form's own handler, so that the press is only counted.
        control->OnClick = [&clicks](QObject*) { ++clicks; };
        const bool downBefore = control->Down();
        // Sent to the disabled button too, though it does not offer the action; there the count
        // must stay 0.
        node->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks, actions.isEmpty() ? 0 : 1);
        // Pressing toggles the grouped button, as a click does; others stay up.
        QCOMPARE(control->Down(), control->GroupIndex() != 0 ? !downBefore : false);
        // A press by action must not leave a button looking held. Only a grouped button that ended
        // down may report pressed; SpeedButton3 starts down, so here it ends up and not pressed.
        QVERIFY(!interfaceOf(control)->state().pressed || control->Down());
    }

    void popupMenuIsAnnouncedAsItOpens()
    {
        Windows windows;
        QMenu* menu = windows.form->PopupMenu1;
        AnnouncementRecorder recorder;
        // `popup` returns at once, where `exec` would block until the menu closes and leave no
        // chance to look at it while open.
        menu->popup(windows.form->mapToGlobal(QPoint(100, 100)));
        QTRY_VERIFY(menu->isVisible());
        // The menu itself has the keyboard; no item is current until the user
        // moves to one.
        QCOMPARE(recorder.about(menu, QAccessible::Focus).size(), 1);
        // -1 means the menu as a whole. An index here would have a reader speak an item the user
        // has not moved to.
        QCOMPARE(recorder.about(menu, QAccessible::Focus).at(0).child, -1);
        QCOMPARE(menu->activeAction(), nullptr);
        QAccessibleInterface* node = interfaceOf(menu);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Olvirta"));
        QCOMPARE(node->text(QAccessible::Description),
                 QStringLiteral("Çıkış, Program Hakkında..."));
        // The application lists the open menu, so that a reader finds its place.
        QAccessibleInterface* application = interfaceOf(qApp);
        QVERIFY(application->indexOfChild(node) >= 0);
        QCOMPARE(application->child(application->indexOfChild(node)), node);
        menu->hide();
        QTRY_VERIFY(!menu->isVisible());
        // Once closed, the menu must leave the application's children again, or a reader would
        // still find it there.
        QCOMPARE(application->indexOfChild(node), -1);
    }

    void popupMenuAndItems()
    {
        Windows windows;
        // The menu is examined without being opened, so its items must be known to the tree
        // beforehand.
        QAccessibleInterface* menu = interfaceOf(windows.form->PopupMenu1);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        // The separator counts as a child, so the second command is at index 2. The menu's
        // description, by contrast, names just the two commands.
        QCOMPARE(menu->childCount(), 3);
        QCOMPARE(menu->child(0)->role(), QAccessible::MenuItem);
        QCOMPARE(menu->child(0)->text(QAccessible::Name), QStringLiteral("Çıkış"));
        QCOMPARE(menu->child(1)->role(), QAccessible::Separator);
        QCOMPARE(menu->child(2)->role(), QAccessible::MenuItem);
        QCOMPARE(menu->child(2)->text(QAccessible::Name), QStringLiteral("Program Hakkında..."));
    }

    void errorBoxSpeaksTheFailure()
    {
        // The real box, inspected while it is open and then closed.
        QString role;
        // The findings are kept outside the lambda and compared after the box has closed. A
        // failing QCOMPARE inside would return before the click on OK and leave the box open, with
        // `report` still waiting.
        QString name;
        QString description;
        QStringList texts;
        bool alerted = false;
        AnnouncementRecorder recorder;
        // Has to be set before `report`, which does not return until the box is closed; the timer
        // fires from the event loop the box itself runs.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                // With no box to look at, the strings stay empty and `alerted` false, so the
                // comparisons below fail.
                return;
            }
            QAccessibleInterface* node = interfaceOf(box);
            role = roleName(node->role());
            name = node->text(QAccessible::Name);
            description = node->text(QAccessible::Description);
            // Filtered by role, because the OK button is a child of the box as well.
            for (int i = 0; i < node->childCount(); ++i) {
                if (node->child(i)->role() == QAccessible::StaticText) {
                    texts << node->child(i)->text(QAccessible::Name);
                }
            }
            // Asked while the box is still open: the alert has to come with its appearance, not
            // with its closing.
            alerted = !recorder.about(box, QAccessible::Alert).isEmpty();
            // Ends the box's event loop, which lets `report` return and the test go on.
            box->button(QMessageBox::Ok)->click();
        });
        // The message is given without a full stop and expected with one, as the box adds it.
        ErrorBox::report(std::make_exception_ptr(Exception("Bitmap image is not valid")));
        QCOMPARE(role, roleName(QAccessible::AlertMessage));
        QCOMPARE(name, QStringLiteral("Olvirta"));
        // The message is the box's one text; a description would have a
        // reader say it twice.
        QCOMPARE(texts, QStringList({QStringLiteral("Bitmap image is not valid.")}));
        QCOMPARE(description, QString());
        QVERIFY(alerted);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included after it.
OLVIRTA_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
