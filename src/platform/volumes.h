// SPDX-License-Identifier: MIT
#pragma once

// The mounted volumes that hold user files, as the drive box offers them. A
// mount point stands where a drive letter would stand on other systems.
//
// Everything here comes from the system's mount table (read by libmount) and
// from device facts the system keeps beside it (sysfs by device number, the
// udev links under /dev/disk for labels). No
// mounted file system is touched: a network share whose server is gone would
// block any call that reaches it. The one exception is the root folder when
// the table has no entry for it, asked with a deadline.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

// One mounted file system as the mount table reports it. Paths are bytes, as
// the system gives them.
struct MountRecord {
    QByteArray mountPoint;     // "/media/usb"
    QByteArray device;         // the source: "/dev/sdb1", "server:/export", "//host/share"
    QByteArray fileSystemType; // "ext4", "nfs4", "cifs", "fuse.sshfs", "tmpfs", ...
    QString label;             // the volume label; empty when there is none
    bool removable = false;    // the block device's removable flag
    QByteArray root = "/";     // the folder of the file system mounted there (bind mounts)
    dev_t deviceNumber = 0;    // the table's major:minor; a block device's when it has one
};

enum class VolumeKind { Removable, Fixed, Network, Optical, Ram };

// A volume as the drive box shows it.
struct Volume {
    QByteArray mountPoint;
    VolumeKind kind = VolumeKind::Fixed;
    QString text; // the entry text: "/: [system]", "/media/usb:", ...

    bool operator==(const Volume&) const = default;
};

// The records of a mount table in the format of /proc/self/mountinfo, read by
// libmount, in its order, with the octal escapes of its fields (\040 \011
// \012 \134) decoded.
// Lines that do not have the format are skipped. Labels and removable flags
// are left empty: they are not in the table.
QList<MountRecord> parseMountInfo(QByteArrayView table);

// A name from the udev links under /dev/disk (by-label), whose blanks and
// other special bytes are written as \xNN, decoded.
QByteArray decodeUdevName(QByteArrayView name);

// The volume of `mount`, or nothing for a mount that holds no user files
// (kernel and runtime file systems, package images). Uses nothing but the
// record.
std::optional<Volume> classifyMount(const MountRecord& mount);

// The classified volumes of `mounts`, in mount-point order; of several mounts
// on one mount point the last one, which hides the others.
QList<Volume> volumesOf(const QList<MountRecord>& mounts);

// `mounts`, with `rootRecord()` in front when none of them is mounted on "/".
// In a chroot, and in some containers, the mount table has no entry that
// holds the root; the root is a volume all the same.
QList<MountRecord> withRootVolume(QList<MountRecord> mounts,
                                  const std::function<MountRecord()>& rootRecord);

// The file system that holds the root folder, as the root folder itself tells
// it: its type from statfs(2), its block device from its device number.
// Waits on the root at most kVolumeDeadline; past that the type and device are
// left empty.
MountRecord rootFolderRecord();

// What the system's mount table holds now, with the labels of the udev links
// and the removable flags of sysfs, and the root always among them.
QList<MountRecord> mountedFileSystems();

// The index of the volume in `volumes` that holds `folder` (the longest mount
// point that contains it), or -1.
qsizetype volumeHolding(const QList<Volume>& volumes, QByteArrayView folder);

// The mount point that holds `path`, from the mount table alone: the longest
// one above the path, made absolute (from the current folder as the kernel
// records it) and normal, links left as written. Nothing is asked of any
// mounted file system.
QByteArray mountPointHolding(QByteArrayView path);
