// SPDX-License-Identifier: MIT
// The browser and the About box's free-space figure on a network share whose
// server stops answering: a stallfs mount (tests/stallfs) that looks like an
// sshfs share and stalls every call while its gate file exists. Every step
// that reaches it must give up after the volume deadline and fail as a drive
// that is not ready; a stalled call never holds the user interface.

#include "bmpwriter.h"
#include "browserfixture.h"
#include "testapp.h"

#include "browser/folderio.h"
#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "desktop/fonts.h"
#include "fabout/taboutbox.h"
#include "fabout/tlabel.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "main/tform1.h"
#include "platform/boundedcall.h"
#include "platform/exceptions.h"
#include "platform/machinefigures.h"
#include "platform/volumes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <memory>
#include <unistd.h>

namespace {

// A step on a stalled volume may wait for the deadline once or twice, never
// for the volume.
constexpr qint64 kStepBoundMs = 3 * kVolumeDeadline.count() + 2000;
// A choice that fails waits for the deadline once at most: two waits take
// this long at least.
constexpr qint64 kTwoWaitsMs = 2 * kVolumeDeadline.count();

// How the share stalls: every call, or every call but those a network client
// answers from its cache (attributes, access, link targets), as when a
// share's server has gone while the client still holds what it knew.
enum class Stall { EveryCall, AllButCachedAttributes };

QString environment(const char* name)
{
    return QFile::decodeName(qgetenv(name));
}

// The mount and the folder it shows, with a few pictures and folders.
struct StallMount {
    StallMount()
        : mount(environment("STALLFS_MOUNT")), backing(environment("STALLFS_BACKING")),
          gate(environment("STALLFS_GATE"))
    {
        for (const QString& folder : {QStringLiteral("pics/sub"), QStringLiteral("pics/more")}) {
            QDir().mkpath(backing + u'/' + folder);
        }
        for (const QString& file : {QStringLiteral("pics/a.bmp"), QStringLiteral("pics/b.bmp")}) {
            QFile(backing + u'/' + file).open(QIODevice::WriteOnly);
        }
    }
    ~StallMount() { release(); }
    StallMount(const StallMount&) = delete;
    StallMount& operator=(const StallMount&) = delete;

    void stall(Stall how = Stall::EveryCall) const
    {
        QFile file(gate);
        file.open(QIODevice::WriteOnly);
        if (how == Stall::AllButCachedAttributes) {
            file.write("cached");
        }
    }
    void release() const { QFile::remove(gate); }
    QString path(const QString& relative) const { return mount + u'/' + relative; }

    QString mount;
    QString backing;
    QString gate;
};

// The pixels the preview and the three buttons hold, to see that a failed pick
// left them as they were.
QList<qint64> targetKeys(const TForm1& form)
{
    const Bitmap* preview = form.Image1->Picture().graphic();
    QList<qint64> keys{preview != nullptr ? preview->image().cacheKey() : 0};
    for (const TSpeedButton* button : {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3}) {
        keys << button->Glyph().image().cacheKey();
    }
    return keys;
}

// The three controls as the window links them, on a local volume and the
// stalled one.
struct Browser {
    // Started in the current folder: changing into a folder of the share
    // would wait for it.
    explicit Browser(const QList<MountRecord>& mounts)
    {
        files = std::make_unique<TFileListBox>();
        folders = std::make_unique<TDirectoryListBox>();
        drives = std::make_unique<TDriveComboBox>();
        linkAsTheWindowDoes(*files, *folders, *drives, mounts);
        files->show();
        folders->show();
        drives->show();
    }

    // What the three show, to compare before and after a failed step.
    QStringList state() const
    {
        return QStringList{pathText(folders->Directory()), pathText(files->Directory()),
                           pathText(drives->Drive())}
               << rowTexts(*folders) << itemsOf(*files) << QString::fromUtf8(files->SelectedPath());
    }

    std::unique_ptr<TFileListBox> files;
    std::unique_ptr<TDirectoryListBox> folders;
    std::unique_ptr<TDriveComboBox> drives;
};

QList<MountRecord> mountsOf(const FolderTree& local, const StallMount& share)
{
    return {{QFile::encodeName(local.path("disk")), "/dev/sda1", "ext4", "", false},
            {QFile::encodeName(share.mount), "me@nas:/photos", "fuse.sshfs", "", false}};
}

} // namespace

Q_DECLARE_METATYPE(Stall)

class TestStalledVolume : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("STALLFS_MOUNT"),
                 "run through tests/stallfs/with_stallfs.sh");
    }

    void theVolumeListNeverTouchesTheMount()
    {
        StallMount share;
        share.stall();
        QElapsedTimer timer;
        timer.start();
        const QList<Volume> volumes = volumesOf(mountedFileSystems());
        QVERIFY2(timer.elapsed() < kVolumeDeadline.count(), "the mount table read waited");
        const auto found = std::find_if(volumes.begin(), volumes.end(), [&](const Volume& v) {
            return v.mountPoint == QFile::encodeName(share.mount);
        });
        QVERIFY2(found != volumes.end(), "the share is not offered");
        QCOMPARE(found->kind, VolumeKind::Network);
        QCOMPARE(found->text, share.mount + QStringLiteral(": me@nas:/photos"));
    }

    void folderCallsGiveUpAtTheDeadline_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("the mount point") << QString();
        QTest::newRow("a folder on it") << QStringLiteral("pics");
    }
    void folderCallsGiveUpAtTheDeadline()
    {
        QFETCH(QString, folder);
        StallMount share;
        const QString path = folder.isEmpty() ? share.mount : share.path(folder);
        QCOMPARE(pathText(enterFolder(pathBytes(path))), path); // it answers before the stall
        share.stall();

        QElapsedTimer timer;
        timer.start();
        try {
            pathText(enterFolder(pathBytes(path)));
            QFAIL("entering a stalled folder did not fail");
        } catch (const EInOutError& failure) {
            QCOMPARE(failure.errorCode(), 21);
            QCOMPARE(QString::fromStdString(failure.message()), QStringLiteral("I/O error 21"));
        }
        QVERIFY(!listPlainFiles(QFile::encodeName(path), NameMask(QStringLiteral("*.bmp"))));
        QVERIFY(!listSubfolders(QFile::encodeName(path)));
        QVERIFY2(timer.elapsed() < kStepBoundMs, qPrintable(QString::number(timer.elapsed())));

        // Once the share answers again, so do the calls.
        share.release();
        QCOMPARE(pathText(enterFolder(pathBytes(share.path("pics")))), share.path("pics"));
        const std::optional<ListedNames> listed =
            listPlainFiles(QFile::encodeName(share.path("pics")), NameMask("*.bmp"));
        QVERIFY(listed);
        QCOMPARE(listed->size(), size_t(2));
    }

    // Choosing the share fails once, as a drive that is not ready, after one
    // wait at most, also when the share still answers for the attributes of
    // its folders and only their listings stall.
    void choosingTheStalledVolumeFailsAsANotReadyDrive_data()
    {
        QTest::addColumn<Stall>("stall");
        QTest::newRow("every call stalls") << Stall::EveryCall;
        QTest::newRow("listings stall, attributes cached") << Stall::AllButCachedAttributes;
    }
    void choosingTheStalledVolumeFailsAsANotReadyDrive()
    {
        QFETCH(Stall, stall);
        StallMount share;
        FolderTree local({"disk/pics/x.bmp", "disk/pics/deep/"});
        const auto cwd = currentFolderFor(local.path("disk/pics"));
        Browser browser(mountsOf(local, share));
        QTest::keyClick(browser.files.get(), Qt::Key_Down);
        const QStringList before = browser.state();
        share.stall(stall);
        ErrorBoxRecorder box;

        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(browser.drives.get(), Qt::Key_Down); // the share's entry
        QCoreApplication::processEvents();
        QVERIFY2(timer.elapsed() < kTwoWaitsMs, qPrintable(QString::number(timer.elapsed())));

        QCOMPARE(box.texts, QStringList{"I/O error 21."});
        // The drive box shows the new volume; the lists keep the old folder.
        QCOMPARE(browser.drives->currentIndex(), 1);
        QCOMPARE(pathText(browser.drives->Drive()), share.mount);
        QStringList expected = before;
        expected[2] = share.mount;
        QCOMPARE(browser.state(), expected);
    }

    void aFolderListedBeforeTheStallFailsTheSameWay_data()
    {
        choosingTheStalledVolumeFailsAsANotReadyDrive_data();
    }
    void aFolderListedBeforeTheStallFailsTheSameWay()
    {
        QFETCH(Stall, stall);
        StallMount share;
        FolderTree local({"disk/"});
        const auto cwd = currentFolderFor(share.path("pics"));
        Browser browser(mountsOf(local, share));
        QCOMPARE(itemsOf(*browser.files), QStringList({"a.bmp", "b.bmp"}));
        QCOMPARE(rowTexts(*browser.folders).last(2), QStringList({"more", "sub"}));
        QTest::keyClick(browser.files.get(), Qt::Key_Down);
        const QStringList before = browser.state();
        const QString cwdBefore = QDir::currentPath();
        share.stall(stall);
        ErrorBoxRecorder box;

        QElapsedTimer timer;
        timer.start();
        const int sub = static_cast<int>(rowTexts(*browser.folders).indexOf("sub"));
        const QRect row = browser.folders->visualRect(browser.folders->model()->index(sub, 0));
        QTest::mouseDClick(browser.folders->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY2(timer.elapsed() < kTwoWaitsMs, qPrintable(QString::number(timer.elapsed())));

        QCOMPARE(box.texts, QStringList{"I/O error 21."});
        QCOMPARE(browser.state(), before);
        QCOMPARE(QDir::currentPath(), cwdBefore);
    }

    // A picture on the share shows while the share answers; picked again once
    // the share has stopped answering, the pick fails at the deadline as a
    // file that cannot be opened, and every target keeps what it showed.
    void aPictureOnTheStalledShareCannotBeOpened()
    {
        StallMount share;
        bmpwriter::BmpFile bitmap; // 2 x 1 pixels, 24 bits each
        bitmap.width = 2;
        bitmap.pixels = bmpwriter::paddedRows({bmpwriter::bgrRow({0xff0000, 0x0000ff})});
        QVERIFY(bmpwriter::writeFile(
            QFile::encodeName(share.backing + QStringLiteral("/pics/c.bmp")).toStdString(),
            bitmap.bytes()));
        const auto cwd = currentFolderFor(share.path("pics"));
        ErrorBoxRecorder box;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        TFileListBox* list = form.FileListBox1;
        const QStringList names = itemsOf(*list);
        const int row = int(names.indexOf(QStringLiteral("c.bmp")));
        QVERIFY2(row >= 0, qPrintable(names.join(u' ')));
        const QPoint centre = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(box.texts, QStringList());
        QCOMPARE(form.SpeedButton3->Glyph().width(), 2);
        const QList<qint64> shown = targetKeys(form);

        share.stall();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QVERIFY2(timer.elapsed() < kStepBoundMs, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(box.texts,
                 QStringList{QStringLiteral("Cannot open file %1.").arg(share.path("pics/c.bmp"))});
        QCOMPARE(targetKeys(form), shown);
    }

    void startedInsideTheStalledShare()
    {
        StallMount share;
        FolderTree local({"disk/"});
        // The process starts in the folder while the share still answers; the
        // share stops answering before the lists read it.
        const auto cwd = currentFolderFor(share.path("pics"));
        share.stall();
        ErrorBoxRecorder box;

        QElapsedTimer timer;
        timer.start();
        Browser browser(mountsOf(local, share));
        QVERIFY2(timer.elapsed() < kStepBoundMs, qPrintable(QString::number(timer.elapsed())));

        // The lists show the folder without its entries, without a message.
        QVERIFY(box.texts.isEmpty());
        QCOMPARE(pathText(browser.files->Directory()), share.path("pics"));
        QVERIFY(browser.files->Items().empty());
        QCOMPARE(rowTexts(*browser.folders).last(), QStringLiteral("pics"));
        QCOMPARE(browser.folders->selectedRow(), browser.folders->currentFolderRow());
        QCOMPARE(pathText(browser.drives->Drive()), share.mount);

        // The free-space figure is that of a failed query.
        timer.restart();
        QCOMPARE(freeBytesOfCurrentVolume(), std::int64_t(-1));
        TAboutBox about;
        about.FormCreate(&about);
        QCOMPARE(about.Bosyer->caption(), QStringLiteral(" MB"));
        QVERIFY2(timer.elapsed() < kStepBoundMs, qPrintable(QString::number(timer.elapsed())));
    }
};

OLVIRTA_TEST_MAIN(TestStalledVolume)
#include "tst_stalledvolume.moc"
