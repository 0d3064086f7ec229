// SPDX-License-Identifier: MIT
#include "platform/ioerrors.h"
#include "platform/volumes.h"

#include <QDir>
#include <QTest>
#include <cerrno>

Q_DECLARE_METATYPE(VolumeKind)

class TestVolumes : public QObject {
    Q_OBJECT
private slots:
    void classifyMount_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<VolumeKind>("kind");
        QTest::addColumn<QString>("text");

        const auto fixed = VolumeKind::Fixed;
        QTest::newRow("root with a label, lower-cased")
            << "/"
            << "/dev/sda2"
            << "ext4"
            << "System" << false << true << fixed << "/: [system]";
        QTest::newRow("container root without a label") << "/"
                                                        << "overlay"
                                                        << "overlay"
                                                        << "" << false << true << fixed << "/: []";
        QTest::newRow("home partition") << "/home"
                                        << "/dev/nvme0n1p3"
                                        << "btrfs"
                                        << "Home" << false << true << fixed << "/home: [home]";
        QTest::newRow("ampersand in a label stays")
            << "/data"
            << "/dev/sdd1"
            << "xfs"
            << "R&D" << false << true << fixed << "/data: [r&d]";
        QTest::newRow("removable stick: no label")
            << "/media/user/STICK"
            << "/dev/sdb1"
            << "vfat"
            << "STICK" << true << true << VolumeKind::Removable << "/media/user/STICK:";
        QTest::newRow("removable card under /run/media")
            << "/run/media/user/CARD"
            << "/dev/sdc1"
            << "exfat"
            << "CARD" << true << true << VolumeKind::Removable << "/run/media/user/CARD:";
        QTest::newRow("nfs share shows its source")
            << "/mnt/share"
            << "server:/Export/Pics"
            << "nfs4"
            << "" << false << true << VolumeKind::Network << "/mnt/share: server:/export/pics";
        QTest::newRow("cifs share")
            << "/mnt/win"
            << "//Host/Share"
            << "cifs"
            << "" << false << true << VolumeKind::Network << "/mnt/win: //host/share";
        QTest::newRow("sshfs through fuse")
            << "/mnt/ssh"
            << "user@host:/data"
            << "fuse.sshfs"
            << "" << false << true << VolumeKind::Network << "/mnt/ssh: user@host:/data";
        QTest::newRow("network without a source: label form")
            << "/mnt/nine"
            << ""
            << "9p"
            << "Nine" << false << true << VolumeKind::Network << "/mnt/nine: [nine]";
        QTest::newRow("cd-rom") << "/media/cdrom"
                                << "/dev/sr0"
                                << "iso9660"
                                << "Photos 2001" << false << true << VolumeKind::Optical
                                << "/media/cdrom: [photos 2001]";
        QTest::newRow("dvd") << "/media/dvd"
                             << "/dev/sr1"
                             << "udf"
                             << "" << false << true << VolumeKind::Optical << "/media/dvd: []";
        QTest::newRow("tmpfs") << "/tmp"
                               << "tmpfs"
                               << "tmpfs"
                               << "" << false << true << VolumeKind::Ram << "/tmp: []";
        QTest::newRow("ramfs") << "/mnt/ram"
                               << "none"
                               << "ramfs"
                               << "" << false << true << VolumeKind::Ram << "/mnt/ram: []";
        QTest::newRow("a name that only begins like /proc")
            << "/processing"
            << "/dev/sde1"
            << "ext4"
            << "" << false << true << fixed << "/processing: []";

        const QString none;
        QTest::newRow("proc") << "/proc"
                              << "proc"
                              << "proc" << none << false << false << fixed << none;
        QTest::newRow("cgroups under /sys") << "/sys/fs/cgroup"
                                            << "cgroup2"
                                            << "cgroup2" << none << false << false << fixed << none;
        QTest::newRow("shared memory under /dev")
            << "/dev/shm"
            << "tmpfs"
            << "tmpfs" << none << false << false << fixed << none;
        QTest::newRow("user runtime under /run")
            << "/run/user/1000"
            << "tmpfs"
            << "tmpfs" << none << false << false << fixed << none;
        QTest::newRow("snap image") << "/snap/core/123"
                                    << "/dev/loop3"
                                    << "squashfs" << none << false << false << fixed << none;
        QTest::newRow("loop image elsewhere") << "/mnt/image"
                                              << "/dev/loop7"
                                              << "ext4" << none << false << false << fixed << none;
        QTest::newRow("automount point") << "/media/net"
                                         << "systemd-1"
                                         << "autofs" << none << false << false << fixed << none;
    }
    void classifyMount()
    {
        QFETCH(QString, mountPoint);
        QFETCH(QString, device);
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(bool, removable);
        QFETCH(bool, listed);
        QFETCH(VolumeKind, kind);
        QFETCH(QString, text);

        const std::optional<Volume> volume =
            ::classifyMount(MountRecord{mountPoint, device, type, label, removable});
        QCOMPARE(volume.has_value(), listed);
        if (listed) {
            QCOMPARE(volume->mountPoint, mountPoint);
            QCOMPARE(volume->kind, kind);
            QCOMPARE(volume->text, text);
        }
    }

    void volumesAreInMountPointOrderWithoutSystemMounts()
    {
        const QList<Volume> volumes = volumesOf({
            {"/home", "/dev/sda3", "ext4", "", false},
            {"/proc", "proc", "proc", "", false},
            {"/", "/dev/sda2", "ext4", "", false},
            {"/media/usb", "/dev/sdb1", "vfat", "", true},
            {"/boot", "/dev/sda1", "ext4", "", false},
            // Mounted over the first /home: the later mount is the one seen.
            {"/home", "/dev/sdc1", "ext4", "Other", false},
        });
        QStringList texts;
        for (const Volume& volume : volumes) {
            texts << volume.text;
        }
        QCOMPARE(texts, QStringList({"/: []", "/boot: []", "/home: [other]", "/media/usb:"}));
    }

    void volumeHolding_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("mountPoint");
        QTest::newRow("the root itself") << "/"
                                         << "/";
        QTest::newRow("a folder on the root volume") << "/etc/x11"
                                                     << "/";
        QTest::newRow("a mount point itself") << "/home"
                                              << "/home";
        QTest::newRow("the longest mount point wins") << "/home/user/usb/pics"
                                                      << "/home/user/usb";
        QTest::newRow("whole names only") << "/homework"
                                          << "/";
    }
    void volumeHolding()
    {
        QFETCH(QString, folder);
        QFETCH(QString, mountPoint);
        const QList<Volume> volumes = volumesOf({
            {"/", "/dev/sda2", "ext4", "", false},
            {"/home", "/dev/sda3", "ext4", "", false},
            {"/home/user/usb", "/dev/sdb1", "vfat", "", true},
        });
        const qsizetype index = ::volumeHolding(volumes, folder);
        QVERIFY(index >= 0);
        QCOMPARE(volumes.at(index).mountPoint, mountPoint);
    }

    void noVolumeHoldsAFolderOutsideAll()
    {
        const QList<Volume> volumes = volumesOf({{"/home", "/dev/sda3", "ext4", "", false}});
        QCOMPARE(::volumeHolding(volumes, QStringLiteral("/etc")), -1);
        QCOMPARE(::volumeHolding({}, QStringLiteral("/")), -1);
    }

    void theSystemsMountsHoldTheRoot()
    {
        const QList<Volume> volumes = volumesOf(mountedFileSystems());
        QVERIFY2(::volumeHolding(volumes, QDir::rootPath()) >= 0, "no volume holds /");
    }

    void inOutError_data()
    {
        QTest::addColumn<int>("systemError");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("no such file") << ENOENT << 2 << "File not found";
        QTest::newRow("not a folder") << ENOTDIR << 3 << "Invalid filename";
        QTest::newRow("name too long") << ENAMETOOLONG << 3 << "Invalid filename";
        QTest::newRow("link loop") << ELOOP << 3 << "Invalid filename";
        QTest::newRow("process out of files") << EMFILE << 4 << "Too many open files";
        QTest::newRow("system out of files") << ENFILE << 4 << "Too many open files";
        QTest::newRow("permission") << EACCES << 5 << "File access denied";
        QTest::newRow("not permitted") << EPERM << 5 << "File access denied";
        // Numbers without a code keep their value and never borrow a code's text.
        QTest::newRow("input/output error is not access denied") << EIO << EIO << "I/O error 5";
        QTest::newRow("no medium")
            << ENOMEDIUM << ENOMEDIUM << QStringLiteral("I/O error %1").arg(ENOMEDIUM);
    }
    void inOutError()
    {
        QFETCH(int, systemError);
        QFETCH(int, code);
        QFETCH(QString, text);
        const EInOutError failure = ::inOutError(systemError);
        QCOMPARE(failure.errorCode(), code);
        QCOMPARE(QString::fromStdString(failure.message()), text);
    }

    void inOutErrorText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << "File not found";
        QTest::newRow("5") << 5 << "File access denied";
        QTest::newRow("100") << 100 << "Read beyond end of file";
        QTest::newRow("101") << 101 << "Disk full";
        QTest::newRow("106") << 106 << "Invalid numeric input";
        QTest::newRow("drive not ready") << 21 << "I/O error 21";
        QTest::newRow("zero") << 0 << "I/O error 0";
    }
    void inOutErrorText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(::inOutErrorText(code)), text);
    }
};

QTEST_GUILESS_MAIN(TestVolumes)
#include "tst_volumes.moc"
