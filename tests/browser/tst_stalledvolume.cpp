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
#include <QProcess>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>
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

// Whether `folder` can be entered now: the share answers, and no call to it
// is stuck any longer.
bool entersNow(const QByteArray& folder)
{
    try {
        enterFolder(folder);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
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
    // The share answers again; returns once a call left stuck on it has come
    // back, since until then calls to it fail at once.
    void release() const
    {
        QFile::remove(gate);
        QVERIFY2(QTest::qWaitFor([this] { return entersNow(QFile::encodeName(mount)); }, 10000),
                 "a call stuck on the share did not come back");
    }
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

// Whether a thread of this process still waits for an answer from a FUSE file
// system: the kernel names where a thread sleeps in its wchan.
bool aThreadWaitsOnAFileSystem()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks.filePath(task + QStringLiteral("/wchan")));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("request_wait_answer")) {
            return true;
        }
    }
    return false;
}

// The threads of this process, as the kernel lists them.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// A second stall file system, mounted by the test itself, stalled from the
// start, whose source is written as a path under /dev that leads, once made
// normal, into the mount itself: "/dev/../<mount point>/x".
class OddMount {
public:
    OddMount()
    {
        QDir().mkpath(m_dir.path() + QStringLiteral("/backing"));
        QDir().mkpath(mountPoint());
        stall();
        m_process.start(QStringLiteral(STALLFS_PATH),
                        {m_dir.path() + QStringLiteral("/backing"), mountPoint(), gate(),
                         QStringLiteral("-o"), QStringLiteral("fsname=") + source()});
    }
    ~OddMount()
    {
        QFile::remove(gate());
        m_process.terminate(); // it unmounts as it ends
        m_process.waitForFinished(10000);
    }
    OddMount(const OddMount&) = delete;
    OddMount& operator=(const OddMount&) = delete;

    QString mountPoint() const
    {
        return QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/odd");
    }
    QString source() const
    {
        return QStringLiteral("/dev/..") + mountPoint() + QStringLiteral("/x");
    }
    QString gate() const { return m_dir.path() + QStringLiteral("/gate"); }
    void stall() const { QFile(gate()).open(QIODevice::WriteOnly); }
    void release() const { QFile::remove(gate()); }

    // The mount point's record in the mount table, once it is there.
    std::optional<MountRecord> record() const
    {
        for (const MountRecord& mount : parseMountInfo(mountTable())) {
            if (mount.mountPoint == QFile::encodeName(mountPoint())) {
                return mount;
            }
        }
        return std::nullopt;
    }

private:
    static QByteArray mountTable()
    {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
};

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

    void aStalledShareCostsOneWait()
    {
        StallMount share;
        const QByteArray pics = pathBytes(share.path("pics"));
        QVERIFY(entersNow(pics)); // it answers before the stall
        share.stall();

        const int threads = threadCount();
        QElapsedTimer timer;
        timer.start();
        for (int attempt = 0; attempt < 5; ++attempt) {
            try {
                enterFolder(attempt % 2 == 0 ? pics : pathBytes(share.mount));
                QFAIL("entering a stalled folder did not fail");
            } catch (const EInOutError& failure) {
                QCOMPARE(failure.errorCode(), 21);
            }
        }
        // The first waits for the deadline, the others fail at once: one
        // deadline in all (the bound is generous, five would be 10 s).
        QVERIFY2(timer.elapsed() < 2 * kVolumeDeadline.count() + 1000,
                 qPrintable(QString::number(timer.elapsed())));
        // The other calls to the share fail at once too, without a thread.
        QVERIFY(!listSubfolders(pics));
        QVERIFY(!listPlainFiles(pics, NameMask(QStringLiteral("*.bmp"))));
        QVERIFY2(timer.elapsed() < 2 * kVolumeDeadline.count() + 1000,
                 qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(
            threadCount() <= threads + 1,
            qPrintable(QStringLiteral("%1 threads, %2 before").arg(threadCount()).arg(threads)));

        // Once the stuck call returns, the share is tried again.
        share.release();
        QVERIFY(QTest::qWaitFor([&pics] { return entersNow(pics); }, 10000));
        const std::optional<ListedNames> subfolders = listSubfolders(pics);
        QVERIFY(subfolders);
        QCOMPARE(subfolders->size(), size_t(2));
    }

    void aLateChangeOfTheWorkingFolderIsUndone_data()
    {
        QTest::addColumn<bool>("laterChange");
        QTest::newRow("back where it was") << false;
        QTest::newRow("the later change stands") << true;
    }
    void aLateChangeOfTheWorkingFolderIsUndone()
    {
        QFETCH(bool, laterChange);
        StallMount share;
        FolderTree local({"start/", "later/"});
        const auto cwd = currentFolderFor(local.path("start"));
        changeWorkingFolder(pathBytes(local.path("start")));
        QCOMPARE(pathText(currentFolder()), local.path("start"));

        share.stall();
        changeWorkingFolder(pathBytes(share.path("pics"))); // gives up at the deadline
        QCOMPARE(pathText(currentFolder()), local.path("start"));
        QString expected = local.path("start");
        if (laterChange) {
            expected = local.path("later");
            changeWorkingFolder(pathBytes(expected));
            QCOMPARE(pathText(currentFolder()), expected);
        }

        // The share answers again, and the change left stuck comes through
        // late: it must not stay.
        share.release();
        QVERIFY(QTest::qWaitFor([] { return !aThreadWaitsOnAFileSystem(); }, 10000));
        QVERIFY(
            QTest::qWaitFor([&share] { return entersNow(pathBytes(share.path("pics"))); }, 10000));
        QCOMPARE(pathText(currentFolder()), expected);
    }

    void theVolumeListFollowsNoSourceOutOfDev()
    {
        // A source that starts with /dev/ but leads, once normal, into a
        // mounted file system, here a stalled one: the look-up of a label must
        // not walk into it.
        const OddMount odd;
        QVERIFY2(QTest::qWaitFor([&odd] { return odd.record().has_value(); }, 20000),
                 "the second stall file system was not mounted");
        QCOMPARE(odd.record()->device, QFile::encodeName(odd.source()));

        auto listed = std::make_shared<std::atomic<bool>>(false);
        std::thread reader([listed] {
            volumesOf(mountedFileSystems());
            listed->store(true);
        });
        const bool quick =
            QTest::qWaitFor([&listed] { return listed->load(); }, int(kVolumeDeadline.count()));
        odd.release(); // a reader stuck in the mount goes on now
        reader.join();
        QVERIFY2(quick, "listing the volumes waited on a stalled mount");
    }

    void aCallRefusedForWantOfAThreadNeverRuns()
    {
        // In a process of its own, which limits its threads
        // (tests/platform/threadlimit.cpp): a call stuck on the share takes
        // the only worker, and the next finds no thread.
        StallMount share;
        share.stall();
        QProcess helper;
        helper.start(QStringLiteral(THREADLIMIT_PATH), {share.path("pics")});
        QVERIFY(helper.waitForStarted());
        QVERIFY(QTest::qWaitFor(
            [&helper] { return helper.canReadLine() || helper.state() == QProcess::NotRunning; },
            30000));
        if (helper.state() == QProcess::NotRunning) {
            const QString output = QString::fromLocal8Bit(helper.readAllStandardError());
            if (helper.exitCode() == 77) {
                QSKIP(qPrintable(output));
            }
            QFAIL(qPrintable(output));
        }
        QCOMPARE(helper.readLine().trimmed(), QByteArray("stuck"));
        share.release();
        helper.write("released\n");
        QVERIFY2(helper.waitForFinished(30000), "the helper did not end");
        QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                 helper.readAllStandardError().constData());
    }
};

OLVIRTA_TEST_MAIN(TestStalledVolume)
#include "tst_stalledvolume.moc"
