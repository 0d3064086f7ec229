// SPDX-License-Identifier: MIT
#include "platform/volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace {

bool isUnder(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/")) {
        return path.startsWith(u'/');
    }
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/');
}

// Kernel and runtime file systems; they hold nothing a user browses.
bool isSystemMount(const MountRecord& mount)
{
    static const QStringList systemFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                              QStringLiteral("/dev"), QStringLiteral("/snap")};
    for (const QString& folder : systemFolders) {
        if (isUnder(mount.mountPoint, folder)) {
            return true;
        }
    }
    if (isUnder(mount.mountPoint, QStringLiteral("/run")) &&
        !isUnder(mount.mountPoint, QStringLiteral("/run/media"))) {
        return true;
    }
    static const QStringList systemTypes = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),   QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("cgroup"),  QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),  QStringLiteral("debugfs"), QStringLiteral("tracefs"),
        QStringLiteral("configfs"),    QStringLiteral("fusectl"), QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"),   QStringLiteral("pstore"),  QStringLiteral("bpf"),
        QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),  QStringLiteral("efivarfs"),
        QStringLiteral("rpc_pipefs"),  QStringLiteral("nsfs"),    QStringLiteral("squashfs")};
    if (systemTypes.contains(mount.fileSystemType)) {
        return true;
    }
    return mount.device.startsWith(QLatin1String("/dev/loop"));
}

bool typeIsOneOf(const QString& type, const QStringList& names)
{
    // FUSE file systems report themselves as "fuse.<name>".
    const QString bare = type.startsWith(QLatin1String("fuse.")) ? type.mid(5) : type;
    return names.contains(bare);
}

bool isNetworkType(const QString& type)
{
    static const QStringList names = {
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),  QStringLiteral("cifs"),
        QStringLiteral("smb3"),      QStringLiteral("smbfs"), QStringLiteral("sshfs"),
        QStringLiteral("9p"),        QStringLiteral("afs"),   QStringLiteral("ceph"),
        QStringLiteral("glusterfs"), QStringLiteral("davfs"), QStringLiteral("ncpfs")};
    return typeIsOneOf(type, names);
}

bool isOpticalType(const QString& type)
{
    return type == QLatin1String("iso9660") || type == QLatin1String("udf");
}

bool isRamType(const QString& type)
{
    return type == QLatin1String("tmpfs") || type == QLatin1String("ramfs");
}

QString labelText(const MountRecord& mount)
{
    return QStringLiteral("%1: %2").arg(mount.mountPoint,
                                        QStringLiteral("[%1]").arg(mount.label.toLower()));
}

// The block device's removable flag, from sysfs; a partition takes its disk's.
bool isRemovableDevice(const QString& device)
{
    if (!device.startsWith(QLatin1String("/dev/"))) {
        return false;
    }
    const QString node = QFileInfo(device).canonicalFilePath(); // /dev/mapper/x -> /dev/dm-0
    if (node.isEmpty()) {
        return false;
    }
    QString block = QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(node).fileName())
                        .canonicalFilePath();
    if (block.isEmpty()) {
        return false;
    }
    if (QFileInfo::exists(block + QStringLiteral("/partition"))) {
        block = QFileInfo(block).path();
    }
    QFile flag(block + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}

} // namespace

std::optional<Volume> classifyMount(const MountRecord& mount)
{
    if (mount.mountPoint.isEmpty() || isSystemMount(mount)) {
        return std::nullopt;
    }
    Volume volume;
    volume.mountPoint = mount.mountPoint;
    if (mount.removable) {
        volume.kind = VolumeKind::Removable;
        volume.text = mount.mountPoint + u':';
    } else if (isNetworkType(mount.fileSystemType)) {
        volume.kind = VolumeKind::Network;
        volume.text = mount.device.isEmpty()
                          ? labelText(mount)
                          : QStringLiteral("%1: %2").arg(mount.mountPoint, mount.device.toLower());
    } else {
        volume.kind = isOpticalType(mount.fileSystemType) ? VolumeKind::Optical
                      : isRamType(mount.fileSystemType)   ? VolumeKind::Ram
                                                          : VolumeKind::Fixed;
        volume.text = labelText(mount);
    }
    return volume;
}

QList<Volume> volumesOf(const QList<MountRecord>& mounts)
{
    QList<Volume> volumes;
    for (const MountRecord& mount : mounts) {
        if (std::optional<Volume> volume = classifyMount(mount)) {
            // A mount point mounted over keeps only its last mount.
            auto same = std::find_if(volumes.begin(), volumes.end(), [&](const Volume& v) {
                return v.mountPoint == volume->mountPoint;
            });
            if (same != volumes.end()) {
                *same = *volume;
            } else {
                volumes.append(*volume);
            }
        }
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; });
    return volumes;
}

QList<MountRecord> mountedFileSystems()
{
    QList<MountRecord> mounts;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        MountRecord mount;
        mount.mountPoint = storage.rootPath();
        mount.device = QString::fromLocal8Bit(storage.device());
        mount.fileSystemType = QString::fromLatin1(storage.fileSystemType());
        mount.label = storage.name();
        mount.removable = isRemovableDevice(mount.device);
        mounts.append(mount);
    }
    return mounts;
}

qsizetype volumeHolding(const QList<Volume>& volumes, const QString& folder)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const QString& mountPoint = volumes.at(i).mountPoint;
        if (isUnder(folder, mountPoint) &&
            (best < 0 || mountPoint.size() > volumes.at(best).mountPoint.size())) {
            best = i;
        }
    }
    return best;
}
