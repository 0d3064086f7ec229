// SPDX-License-Identifier: MIT
#pragma once

// The mounted volumes that hold user files, as the drive box offers them. A
// mount point stands where a drive letter would stand on other systems.

#include <QList>
#include <QString>
#include <optional>

// One mounted file system as the system reports it.
struct MountRecord {
    QString mountPoint;     // "/media/usb"
    QString device;         // "/dev/sdb1", "server:/export", "//host/share"
    QString fileSystemType; // "ext4", "nfs4", "cifs", "iso9660", "tmpfs", ...
    QString label;          // the volume label; empty when there is none
    bool removable = false; // the block device's removable flag
};

enum class VolumeKind { Removable, Fixed, Network, Optical, Ram };

// A volume as the drive box shows it.
struct Volume {
    QString mountPoint;
    VolumeKind kind = VolumeKind::Fixed;
    QString text; // the entry text: "/: [system]", "/media/usb:", ...

    bool operator==(const Volume&) const = default;
};

// The volume of `mount`, or nothing for a mount that holds no user files
// (kernel and runtime file systems, snap and loop images). Uses nothing but
// the record, so removable media are never touched.
std::optional<Volume> classifyMount(const MountRecord& mount);

// The classified volumes of `mounts`, in mount-point order.
QList<Volume> volumesOf(const QList<MountRecord>& mounts);

// What the system reports of its mounted file systems now.
QList<MountRecord> mountedFileSystems();

// The index of the volume in `volumes` that holds `folder` (the longest mount
// point that contains it), or -1.
qsizetype volumeHolding(const QList<Volume>& volumes, const QString& folder);
