// SPDX-License-Identifier: MIT
#include "platform/ioerrors.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <cerrno>

// Follows mounts on their way to the drive list: text becomes records in parseMountInfo,
// classifyMount judges one record, volumesOf turns a list of records into ordered entries, and
// volumeHolding finds the entry a folder lies on. A second, separate subject is how system error
// numbers become I/O error codes and texts. Slots ending in _data fill a table, and QTest runs the
// slot of the same name without the suffix once for each row. Nearly all input is literal, so
// results do not depend on the machine; only theSystemsMountsHoldTheRoot and
// theRootFolderTellsItsOwnVolume read the running system. The metatype declaration lets VolumeKind
// travel as a column of such a table.
Q_DECLARE_METATYPE(VolumeKind)

class TestVolumes : public QObject {
    Q_OBJECT
private slots:
    // The values of a row must follow the order and types of the columns. A plain string literal
    // is stored as a QString, which is why the text columns are QString here and the test converts
    // them to bytes itself.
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
        // Only what follows the mount point is lower-cased: the label "System" becomes "[system]",
        // while the rows for STICK and CARD show that the mount point keeps its capitals.
        QTest::newRow("root with a label, lower-cased")
            << "/"
            << "/dev/sda2"
            << "ext4"
            << "System" << false << true << fixed << "/: [system]";
        // An empty label still gives the brackets, so a fixed volume shows "/: []" and not a bare
        // "/:".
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
        // The removable flag takes the label away: "STICK" is given, but the text ends at the
        // colon.
        QTest::newRow("removable stick: no label")
            << "/media/user/STICK"
            << "/dev/sdb1"
            << "vfat"
            << "STICK" << true << true << VolumeKind::Removable << "/media/user/STICK:";
        // Mounts under /run are left out further down, so this row guards the exception for
        // /run/media, where desktops mount cards and sticks.
        QTest::newRow("removable card under /run/media")
            << "/run/media/user/CARD"
            << "/dev/sdc1"
            << "exfat"
            << "CARD" << true << true << VolumeKind::Removable << "/run/media/user/CARD:";
        // A network volume shows its source in place of the bracketed label, lower-cased as a
        // whole: "server:/Export/Pics" becomes "server:/export/pics", path included.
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
        // With an empty device there is no source to show, so the text falls back to the label in
        // brackets although the kind stays Network.
        QTest::newRow("network without a source: label form")
            << "/mnt/nine"
            << ""
            << "9p"
            << "Nine" << false << true << VolumeKind::Network << "/mnt/nine: [nine]";
        // The removable flag is false for a disc here, so it keeps its label in brackets, unlike a
        // stick.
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
        // A loop device alone must not hide a volume. The snap image below is on a loop device too
        // and is hidden, so the two rows together keep the rule from becoming too broad.
        QTest::newRow("disk image opened from the file manager")
            << "/media/user/backup"
            << "/dev/loop7"
            << "ext4"
            << "Backup" << false << true << fixed << "/media/user/backup: [backup]";
        // A system folder has to match as a whole name: "/processing" shares its first five
        // characters with "/proc" but does not lie in it.
        QTest::newRow("a name that only begins like /proc")
            << "/processing"
            << "/dev/sde1"
            << "ext4"
            << "" << false << true << fixed << "/processing: []";

        // From here on the rows are mounts that must not be offered. QTest needs a value for every
        // column, so kind and text get fillers, which the test does not compare when listed is
        // false.
        const QString none;
        QTest::newRow("proc") << "/proc"
                              << "proc"
                              << "proc" << none << false << false << fixed << none;
        QTest::newRow("cgroups under /sys") << "/sys/fs/cgroup"
                                            << "cgroup2"
                                            << "cgroup2" << none << false << false << fixed << none;
        // Type and device are the same as in the tmpfs row for /tmp, which is offered, so it is
        // the place under /dev that rules this one out.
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
        // The place does not decide here, since other mounts under /media are offered.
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

        // The leading :: is needed because the slot has the same name as the function and would
        // hide it inside the class. The same holds for volumeHolding, inOutError and
        // inOutErrorText below.
        const std::optional<Volume> volume = ::classifyMount(
            MountRecord{mountPoint.toUtf8(), device.toUtf8(), type.toUtf8(), label, removable});
        // QCOMPARE leaves the slot when it fails, so the optional is read below only once it is
        // known to hold a volume.
        QCOMPARE(volume.has_value(), listed);
        if (listed) {
            QCOMPARE(volume->mountPoint, mountPoint.toUtf8());
            QCOMPARE(volume->kind, kind);
            QCOMPARE(volume->text, text);
        }
    }

    void volumesAreInMountPointOrderWithoutSystemMounts()
    {
        // The records are out of order on purpose. /proc drops out, the rest is sorted by mount
        // point, and the two /home records give one entry, labelled "[other]" from the later one.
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

    // Lines as /proc/self/mountinfo has them on desktops, servers and
    // containers, and the entries the drive box makes of them (labels and
    // removable flags are not in the table, so every disk shows "[]").
    void mountTable_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArrayList>("mountPoints");

        // Each row holds text in the kernel's format. Literals side by side join into one string,
        // so a record ends only at its "\n", not where the source line breaks.
        QTest::newRow("root disk")
            << QByteArray("27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n")
            << QStringList{"/: []"} << QByteArrayList{"/"};
        QTest::newRow("container root on overlay")
            << QByteArray("520 480 0:52 / / rw,relatime master:8 - overlay overlay "
                          "rw,lowerdir=/var/lib/docker/overlay2/l/ABC:/var/lib/docker/"
                          "overlay2/l/DEF,upperdir=/x/diff,workdir=/x/work\n")
            << QStringList{"/: []"} << QByteArrayList{"/"};
        // Three optional fields stand before the lone hyphen here, one or none in other rows, so
        // the type and the source can only be found from the hyphen, not by counting from the
        // start. "\040" is octal for 32, a blank.
        QTest::newRow("escaped blank, several optional fields")
            << QByteArray("120 27 8:17 / /media/user/My\\040Stick rw,nosuid,nodev,relatime "
                          "shared:60 master:2 propagate_from:1 - vfat /dev/sdb1 rw,fmask=0022\n")
            << QStringList{"/media/user/My Stick: []"} << QByteArrayList{"/media/user/My Stick"};
        // Octal 011, 012 and 134 are tab, newline and backslash. The mount point gets the real
        // characters, while the text shows the tab as \x09 and the newline as a sign, so an entry
        // stays on one line.
        QTest::newRow("escaped tab, newline and backslash")
            << QByteArray("121 27 8:18 / /mnt/a\\011b\\012c\\134d rw - ext4 /dev/sdc1 rw\n")
            << QStringList{"/mnt/a\\x09b⏎c\\d: []"} << QByteArrayList{"/mnt/a\tb\nc\\d"};
        // Octal 351 is 3*64 + 5*8 + 1 = 233, or 0xE9, which is no valid UTF-8 on its own. The text
        // shows it as \xE9, but the mount point must keep the raw byte, or the folder could no
        // longer be found by it.
        QTest::newRow("mount point that is no UTF-8")
            << QByteArray("122 27 8:19 / /media/user/caf\\351 rw - vfat /dev/sdd1 rw\n")
            << QStringList{QStringLiteral("/media/user/caf\\xE9: []")}
            << QByteArrayList{"/media/user/caf\xe9"};
        QTest::newRow("bind mount of a folder")
            << QByteArray("130 27 254:0 /srv/photos /home/user/photos rw,relatime shared:1 - "
                          "ext4 /dev/vda rw\n")
            << QStringList{"/home/user/photos: []"} << QByteArrayList{"/home/user/photos"};
        // Device and type are those of the bind mount above, which is offered, so only the paths
        // can tell these lines apart from it.
        QTest::newRow("files bound into a container")
            << QByteArray("540 520 254:0 /var/lib/docker/containers/abc/hosts /etc/hosts "
                          "rw,relatime - ext4 /dev/vda rw\n"
                          "541 520 254:0 /var/lib/docker/containers/abc/resolv.conf "
                          "/etc/resolv.conf rw,relatime - ext4 /dev/vda rw\n")
            << QStringList{} << QByteArrayList{};
        // Both lines name /mnt/data, and the second has the first as its parent (141 on 140).
        // Keeping the later one changes the entry from a local disk to the share, text included.
        QTest::newRow("a mount over a mount: the last one is seen")
            << QByteArray("140 27 8:33 / /mnt/data rw - ext4 /dev/sdc1 rw\n"
                          "141 140 0:60 / /mnt/data rw,relatime - nfs4 nas:/Export rw,vers=4.2\n")
            << QStringList{"/mnt/data: nas:/export"} << QByteArrayList{"/mnt/data"};
        QTest::newRow("nfs source with a colon")
            << QByteArray("150 27 0:61 / /mnt/nas rw,relatime shared:70 - nfs4 "
                          "nas.local:/volume1/Photos rw,vers=4.1,addr=192.168.1.5\n")
            << QStringList{"/mnt/nas: nas.local:/volume1/photos"} << QByteArrayList{"/mnt/nas"};
        QTest::newRow("smb share")
            << QByteArray("151 27 0:62 / /mnt/win rw,relatime - cifs //NAS/Share rw,vers=3.1.1\n")
            << QStringList{"/mnt/win: //nas/share"} << QByteArrayList{"/mnt/win"};
        QTest::newRow("sshfs through fuse")
            << QByteArray("160 27 0:63 / /home/user/nas rw,nosuid,nodev,relatime shared:80 - "
                          "fuse.sshfs me@nas:/photos rw,user_id=1000,group_id=1000\n")
            << QStringList{"/home/user/nas: me@nas:/photos"} << QByteArrayList{"/home/user/nas"};
        // The type begins with "fuse" like that of the sshfs row, yet this is a local disk: it
        // shows the label form "[]" and not its source /dev/sdb2.
        QTest::newRow("ntfs through fuse on a block device")
            << QByteArray("161 27 8:2 / /media/user/WIN rw,nosuid,nodev,relatime - fuseblk "
                          "/dev/sdb2 rw,user_id=0,group_id=0,allow_other\n")
            << QStringList{"/media/user/WIN: []"} << QByteArrayList{"/media/user/WIN"};
        QTest::newRow("desktop fuse helpers under /run")
            << QByteArray("162 50 0:64 / /run/user/1000/gvfs rw,nosuid,nodev,relatime - "
                          "fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000\n"
                          "163 50 0:65 / /run/user/1000/doc rw,nosuid,nodev,relatime - "
                          "fuse.portal portal rw,user_id=1000\n")
            << QStringList{} << QByteArrayList{};
        // An escape is exactly three octal digits, so "\04022.04" reads as a blank followed by
        // "22.04". A decoder that took more digits would spoil the name.
        QTest::newRow("iso image opened from the file manager")
            << QByteArray("170 27 7:0 / /media/user/Ubuntu\\04022.04 ro,nosuid,nodev,relatime "
                          "- iso9660 /dev/loop0 ro,nojoliet,check=s\n")
            << QStringList{"/media/user/Ubuntu 22.04: []"}
            << QByteArrayList{"/media/user/Ubuntu 22.04"};
        // The type squashfs by itself does not hide a mount. The snap rows that follow have the
        // same type and are hidden for where they are mounted.
        QTest::newRow("squashfs image opened by the user under /mnt")
            << QByteArray("171 27 7:1 / /mnt/image ro,relatime - squashfs /dev/loop1 ro\n")
            << QStringList{"/mnt/image: []"} << QByteArrayList{"/mnt/image"};
        QTest::newRow("snap packages")
            << QByteArray("172 27 7:2 / /snap/core22/864 ro,nodev,relatime shared:81 - "
                          "squashfs /dev/loop2 ro,errors=continue\n"
                          "173 27 7:3 / /var/lib/snapd/hostfs ro - squashfs /dev/loop3 ro\n")
            << QStringList{} << QByteArrayList{};
        QTest::newRow("a program's own image in a hidden folder")
            << QByteArray("174 27 0:66 / /tmp/.mount_AppXYZ ro,nosuid,nodev,relatime - "
                          "fuse.AppImage AppImage ro\n")
            << QStringList{} << QByteArrayList{};
        QTest::newRow("kernel file systems")
            << QByteArray("21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                          "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
                          "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n"
                          "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n")
            << QStringList{} << QByteArrayList{};
        // The second line ends before the hyphen, so it has no type and no source. It must be
        // skipped without losing the good line ahead of it.
        QTest::newRow("tmpfs on /tmp, and a line that is cut short")
            << QByteArray("180 27 0:67 / /tmp rw,nosuid,nodev - tmpfs tmpfs rw\n"
                          "181 27 0:68 / /mnt/cut rw\n")
            << QStringList{"/tmp: []"} << QByteArrayList{"/tmp"};
    }
    void mountTable()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, texts);
        QFETCH(QByteArrayList, mountPoints);
        QStringList shown;
        QByteArrayList points;
        // Runs the whole chain from table text to entries. Texts and mount points are collected
        // apart because they may differ, as for a name with a tab or with bytes that are no UTF-8.
        for (const Volume& volume : volumesOf(parseMountInfo(table))) {
            shown << volume.text;
            points << volume.mountPoint;
        }
        QCOMPARE(shown, texts);
        QCOMPARE(points, mountPoints);
    }

    void mountTableFields()
    {
        // Looks at the parser alone, before any mount is filtered or merged. Escapes have to be
        // decoded in the root and the device as well as in the mount point.
        const QList<MountRecord> mounts =
            parseMountInfo("130 27 254:0 /srv/my\\040photos /home/user/photos rw - ext4 "
                           "/dev/disk/by-label/My\\040Disk rw\n");
        // Stops the slot when the count is wrong, so that mounts[0] is never read from an empty
        // list.
        QCOMPARE(mounts.size(), 1);
        QCOMPARE(mounts[0].root, QByteArray("/srv/my photos"));
        QCOMPARE(mounts[0].mountPoint, QByteArray("/home/user/photos"));
        QCOMPARE(mounts[0].fileSystemType, QByteArray("ext4"));
        QCOMPARE(mounts[0].device, QByteArray("/dev/disk/by-label/My Disk"));
        // The parser leaves the label empty even when the device path itself goes through
        // by-label.
        QCOMPARE(mounts[0].label, QString());
        QCOMPARE(mounts[0].removable, false);
    }

    // These names escape bytes as \x and two hex digits, unlike the octal escapes of the mount
    // table. Anything that is not a complete escape, such as "\x2" at the end or "\xzz", stays as
    // it is and is no error.
    void udevNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("plain") << QByteArray("STICK") << QByteArray("STICK");
        QTest::newRow("blank") << QByteArray("My\\x20Stick") << QByteArray("My Stick");
        QTest::newRow("slash and upper-case hex")
            << QByteArray("a\\x2fb\\x2Fc") << QByteArray("a/b/c");
        QTest::newRow("utf-8 bytes stay") << QByteArray("Fotoğraf") << QByteArray("Fotoğraf");
        QTest::newRow("cut escape stays") << QByteArray("end\\x2") << QByteArray("end\\x2");
        QTest::newRow("not hex stays") << QByteArray("a\\xzz") << QByteArray("a\\xzz");
    }
    void udevNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, decoded);
        QCOMPARE(decodeUdevName(name), decoded);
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
        // All three volumes of the test contain this folder: /, /home and /home/user/usb. The
        // answer must be the deepest, whatever comes first in the list.
        QTest::newRow("the longest mount point wins") << "/home/user/usb/pics"
                                                      << "/home/user/usb";
        // "/homework" begins with the letters of "/home", but the next character is no slash, so
        // it belongs to the root volume.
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
        const qsizetype index = ::volumeHolding(volumes, folder.toUtf8());
        // A result of -1 means that no volume holds the folder, and it must be ruled out before it
        // is used as an index.
        QVERIFY(index >= 0);
        QCOMPARE(volumes.at(index).mountPoint, mountPoint.toUtf8());
    }

    void noVolumeHoldsAFolderOutsideAll()
    {
        const QList<Volume> volumes = volumesOf({{"/home", "/dev/sda3", "ext4", "", false}});
        QCOMPARE(::volumeHolding(volumes, "/etc"), -1);
        QCOMPARE(::volumeHolding({}, "/"), -1);
    }

    void theSystemsMountsHoldTheRoot()
    {
        // Mounts differ from one machine to the next, so nothing is asked here beyond the root
        // being held by some volume.
        const QList<Volume> volumes = volumesOf(mountedFileSystems());
        QVERIFY2(::volumeHolding(volumes, "/") >= 0, "no volume holds /");
    }

    // mountPoints is what the table has, withRoot what withRootVolume makes of it, and texts what
    // volumesOf then shows. A root that has to be added goes to the front; a table that has one
    // keeps its order. With the root mounted twice both records pass through, and only volumesOf
    // reduces them to one entry.
    void rootVolume_data()
    {
        QTest::addColumn<QByteArrayList>("mountPoints");
        QTest::addColumn<QByteArrayList>("withRoot");
        QTest::addColumn<QStringList>("texts");
        // A chroot sees only what is mounted inside it.
        QTest::newRow("chroot: no entry for the root")
            << QByteArrayList{"/proc", "/dev", "/home"}
            << QByteArrayList{"/", "/proc", "/dev", "/home"}
            << QStringList{"/: [root disk]", "/home: []"};
        QTest::newRow("empty table")
            << QByteArrayList{} << QByteArrayList{"/"} << QStringList{"/: [root disk]"};
        QTest::newRow("the root in the table")
            << QByteArrayList{"/proc", "/"} << QByteArrayList{"/proc", "/"} << QStringList{"/: []"};
        QTest::newRow("the root mounted twice")
            << QByteArrayList{"/", "/home", "/"} << QByteArrayList{"/", "/home", "/"}
            << QStringList{"/: []", "/home: []"};
    }
    void rootVolume()
    {
        QFETCH(QByteArrayList, mountPoints);
        QFETCH(QByteArrayList, withRoot);
        QFETCH(QStringList, texts);
        QList<MountRecord> mounts;
        for (const QByteArray& point : mountPoints) {
            // Gives /proc and /dev their own kernel types, so these records look like system
            // mounts and volumesOf drops them from the texts.
            const QByteArray type = point == "/proc"  ? "proc"
                                    : point == "/dev" ? "devtmpfs"
                                                      : "ext4";
            mounts.append({point, "/dev/sda1", type, "", false});
        }
        int asked = 0;
        // The label marks where a root came from: records of the table have none and show "[]", so
        // "[root disk]" can appear only if this callback supplied the record. The counter shows
        // whether it was called at all.
        const QList<MountRecord> result = withRootVolume(mounts, [&asked] {
            ++asked;
            return MountRecord{"/", "/dev/vda", "ext4", "Root disk", false};
        });
        QByteArrayList points;
        for (const MountRecord& mount : result) {
            points << mount.mountPoint;
        }
        QCOMPARE(points, withRoot);
        // The root folder is asked only when the table lacks the root.
        QCOMPARE(asked, mountPoints.contains("/") ? 0 : 1);
        QStringList shown;
        for (const Volume& volume : volumesOf(result)) {
            shown << volume.text;
        }
        QCOMPARE(shown, texts);
    }

    void theRootFolderTellsItsOwnVolume()
    {
        const MountRecord root = rootFolderRecord();
        QCOMPARE(root.mountPoint, QByteArray("/"));
        const std::optional<Volume> volume = ::classifyMount(root);
        QVERIFY2(volume.has_value(), "the root folder's record is not offered");
        // Where the table has the root too, both tell the same volume.
        const QList<MountRecord> table = mountedFileSystems();
        // Searches from the end because a later mount on / covers an earlier one, and only the
        // covering one is comparable with what the root folder itself tells.
        const auto listed = std::find_if(table.rbegin(), table.rend(),
                                         [](const MountRecord& m) { return m.mountPoint == "/"; });
        QVERIFY(listed != table.rend());
        QCOMPARE(volume->kind, ::classifyMount(*listed)->kind);
        // The table names the device by any of its links (/dev/mapper/x,
        // /dev/disk/by-uuid/...); sysfs by its node. Overlay, tmpfs and btrfs
        // roots have no block device to compare.
        const QString node = QFileInfo(QString::fromLocal8Bit(listed->device)).canonicalFilePath();
        // canonicalFilePath gives an empty string for a path that does not exist, as with a source
        // like "overlay" that names no file. The devices are compared only when both sides have
        // one.
        if (!root.device.isEmpty() && !node.isEmpty()) {
            QCOMPARE(QString::fromLocal8Bit(root.device), node);
        }
    }

    // Several system errors share one code: for instance EACCES and EPERM both give 5. Errors that
    // mean an unreachable volume all give 21, a code without a text of its own, which therefore
    // reads "I/O error 21".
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
        // A volume that cannot be reached is a drive that is not ready.
        QTest::newRow("no medium") << ENOMEDIUM << 21 << "I/O error 21";
        QTest::newRow("share disconnected") << ENOTCONN << 21 << "I/O error 21";
        QTest::newRow("server down") << EHOSTDOWN << 21 << "I/O error 21";
        QTest::newRow("server unreachable") << EHOSTUNREACH << 21 << "I/O error 21";
        QTest::newRow("server timed out") << ETIMEDOUT << 21 << "I/O error 21";
        QTest::newRow("stale file handle") << ESTALE << 21 << "I/O error 21";
    }
    void inOutError()
    {
        QFETCH(int, systemError);
        QFETCH(int, code);
        QFETCH(QString, text);
        // The message cannot be derived from the code afterwards: EIO and EACCES both end with
        // code 5 on Linux, one reading "I/O error 5", the other "File access denied".
        const EInOutError failure = ::inOutError(systemError);
        QCOMPARE(failure.errorCode(), code);
        QCOMPARE(QString::fromStdString(failure.message()), text);
    }

    // Here the code is given directly, so 5 does mean "File access denied". Codes without a text,
    // 0 among them, fall back to "I/O error" and the number.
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

// The guiless main creates a QCoreApplication, so the tests need no display; a test that used
// widgets would need another main. The moc file is included after it because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVolumes)
#include "tst_volumes.moc"
