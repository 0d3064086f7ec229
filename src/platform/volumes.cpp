// SPDX-License-Identifier: MIT
#include "platform/volumes.h"

#include "platform/boundedcall.h"
#include "platform/displaytext.h"
#include "platform/workingfolder.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

bool isUnder(QByteArrayView path, QByteArrayView folder)
{
    if (folder == "/") {
        return path.startsWith('/');
    }
    return path == folder || (path.startsWith(folder) && path.size() > folder.size() &&
                              path.at(folder.size()) == '/');
}

bool isUnderAny(QByteArrayView path, std::initializer_list<const char*> folders)
{
    return std::any_of(folders.begin(), folders.end(),
                       [path](const char* folder) { return isUnder(path, folder); });
}

// A folder whose name starts with "." is hidden, and so is what is mounted in
// it (programs mount their own images there, e.g. /tmp/.mount_x).
bool hasHiddenPart(QByteArrayView path)
{
    return path.contains("/.");
}

// A FUSE file system reports itself as "fuse.<name>"; the name tells what it is.
QByteArrayView bareType(QByteArrayView type)
{
    return type.startsWith("fuse.") ? type.sliced(5) : type;
}

bool typeIsOneOf(QByteArrayView type, std::initializer_list<const char*> names)
{
    const QByteArrayView bare = bareType(type);
    return std::any_of(names.begin(), names.end(),
                       [bare](const char* name) { return bare == name; });
}

// Where users put what they mount themselves: media, disk images, ISOs.
bool isUserMountFolder(QByteArrayView mountPoint)
{
    return isUnderAny(mountPoint, {"/media", "/run/media", "/mnt"});
}

// Kernel and runtime file systems and the system's own package images; they
// hold nothing a user browses.
bool isSystemMount(const MountRecord& mount)
{
    const QByteArray& point = mount.mountPoint;
    if (isUnderAny(point, {"/proc", "/sys", "/dev", "/etc", "/snap", "/var/lib/snapd",
                           "/var/lib/docker", "/var/lib/lxcfs"}) ||
        hasHiddenPart(point)) {
        return true;
    }
    if (isUnder(point, "/run") && !isUnder(point, "/run/media")) {
        return true;
    }
    if (typeIsOneOf(mount.fileSystemType,
                    {"proc",       "sysfs",   "devtmpfs", "devpts",      "cgroup",  "cgroup2",
                     "securityfs", "debugfs", "tracefs",  "configfs",    "fusectl", "mqueue",
                     "hugetlbfs",  "pstore",  "bpf",      "binfmt_misc", "autofs",  "efivarfs",
                     "rpc_pipefs", "nsfs",    "lxcfs"})) {
        return true;
    }
    // Packages come as squashfs images (snaps, live systems); an image the
    // user opened is mounted where users mount things.
    return mount.fileSystemType == "squashfs" && !isUserMountFolder(point);
}

bool isNetworkType(QByteArrayView type)
{
    return typeIsOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "9p", "afs", "ceph",
                              "glusterfs", "davfs", "ncpfs", "rclone", "s3fs", "curlftpfs"});
}

bool isOpticalType(QByteArrayView type)
{
    return type == "iso9660" || type == "udf";
}

bool isRamType(QByteArrayView type)
{
    return type == "tmpfs" || type == "ramfs";
}

QString labelText(const MountRecord& mount)
{
    return QStringLiteral("%1: [%2]").arg(displayText(mount.mountPoint), mount.label.toLower());
}

int octalDigit(char c)
{
    return (c >= '0' && c <= '7') ? c - '0' : -1;
}

// A mountinfo field with its "\ooo" escapes decoded.
QByteArray decodeMountInfoField(QByteArrayView field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octalDigit(field[i + 1]) >= 0 &&
            octalDigit(field[i + 2]) >= 0 && octalDigit(field[i + 3]) >= 0) {
            decoded.append(static_cast<char>(octalDigit(field[i + 1]) * 64 +
                                             octalDigit(field[i + 2]) * 8 +
                                             octalDigit(field[i + 3])));
            i += 3;
        } else {
            decoded.append(field[i]);
        }
    }
    return decoded;
}

// The record of one mountinfo line:
//   36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue
//   id parent dev root mount-point options [optional fields...] - type source super-options
std::optional<MountRecord> parseMountInfoLine(QByteArrayView line)
{
    const QList<QByteArrayView> fields = [line] {
        QList<QByteArrayView> parts;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ' ') {
                parts.append(line.sliced(start, i - start));
                start = i + 1;
            }
        }
        return parts;
    }();
    constexpr qsizetype kRoot = 3;
    constexpr qsizetype kMountPoint = 4;
    constexpr qsizetype kFirstOptional = 6;
    qsizetype separator = kFirstOptional;
    while (separator < fields.size() && fields[separator] != "-") {
        ++separator;
    }
    if (separator + 2 >= fields.size()) {
        return std::nullopt;
    }
    MountRecord mount;
    mount.root = decodeMountInfoField(fields[kRoot]);
    mount.mountPoint = decodeMountInfoField(fields[kMountPoint]);
    mount.fileSystemType = decodeMountInfoField(fields[separator + 1]);
    mount.device = decodeMountInfoField(fields[separator + 2]);
    if (!mount.mountPoint.startsWith('/')) {
        return std::nullopt;
    }
    return mount;
}

std::optional<QByteArray> readLink(const QByteArray& path)
{
    std::array<char, 4096> target{};
    const ssize_t length = readlink(path.constData(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
        return std::nullopt;
    }
    return QByteArray(target.data(), length);
}

// `path` with "." and ".." parts taken out, without asking the system.
QByteArray lexicallyNormal(const QByteArray& path)
{
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.isEmpty()) {
                parts.removeLast();
            }
        } else {
            parts.append(part);
        }
    }
    QByteArray normal;
    for (const QByteArray& part : parts) {
        normal += '/' + part;
    }
    return normal.isEmpty() ? QByteArray("/") : normal;
}

// The target of the link `path`, a normal path under /dev, read without
// following any link on the way to it and without leaving the file system
// mounted on /dev: /dev/fd leads into /proc and from there anywhere.
std::optional<QByteArray> readDeviceLink(const QByteArray& path)
{
    const int dev = open("/dev", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dev < 0) {
        return std::nullopt;
    }
    open_how how{};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
    const QByteArray beneath = path.mid(int(sizeof "/dev/") - 1);
    const int link = int(syscall(SYS_openat2, dev, beneath.constData(), &how, sizeof how));
    close(dev);
    if (link < 0) {
        return std::nullopt;
    }
    std::array<char, 4096> target{};
    const ssize_t length = readlinkat(link, "", target.data(), target.size());
    close(link);
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
        return std::nullopt;
    }
    return QByteArray(target.data(), length);
}

// The device node that a mount source names when it is a path under /dev,
// following its symbolic links by reading them only (/dev/mapper/x ->
// /dev/dm-0, /dev/disk/by-uuid/... -> /dev/sda1). The path is made normal
// first, and only a path that stays under /dev is looked at: a source such as
// "/dev/../media/share/x" would otherwise walk into a mounted file system. The
// node itself is never opened or stat'ed.
QByteArray deviceNode(const QByteArray& source)
{
    QByteArray path = lexicallyNormal(source);
    for (int hop = 0; hop < 16 && isUnder(path, "/dev"); ++hop) {
        const std::optional<QByteArray> target = readDeviceLink(path);
        if (!target) {
            break;
        }
        const QByteArray folder = path.left(path.lastIndexOf('/'));
        path = lexicallyNormal(target->startsWith('/') ? *target : folder + '/' + *target);
    }
    return path;
}

QByteArray readSmallFile(const QByteArray& path)
{
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return QByteArray();
    }
    std::array<char, 64> buffer{};
    const ssize_t length = read(fd, buffer.data(), buffer.size());
    close(fd);
    return length > 0 ? QByteArray(buffer.data(), length).trimmed() : QByteArray();
}

// The block device's removable flag, from sysfs; a partition takes its disk's.
bool isRemovableNode(const QByteArray& node)
{
    if (!node.startsWith("/dev/")) {
        return false;
    }
    const QByteArray name = node.mid(node.lastIndexOf('/') + 1);
    QByteArray block = "/sys/class/block/" + name;
    if (!readSmallFile(block + "/partition").isEmpty()) {
        // .../block/sdb/sdb1: the disk is the folder above the partition.
        const std::optional<QByteArray> target = readLink(block);
        if (!target) {
            return false;
        }
        const QByteArray full = lexicallyNormal("/sys/class/block/" + *target);
        const QByteArray disk = full.left(full.lastIndexOf('/'));
        return readSmallFile(disk + "/removable") == "1";
    }
    return readSmallFile(block + "/removable") == "1";
}

// Volume labels by device node, from the links udev keeps under
// /dev/disk/by-label (named by the label, pointing at the node).
QHash<QByteArray, QString> labelsByDevice()
{
    QHash<QByteArray, QString> labels;
    const QByteArray folder = "/dev/disk/by-label";
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.constData()), closedir);
    if (!dir) {
        return labels;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.')) {
            continue;
        }
        labels.insert(deviceNode(folder + '/' + name), displayText(decodeUdevName(name)));
    }
    return labels;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

QByteArray readMountTable()
{
    QByteArray table;
    const int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return table;
    }
    std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t length = read(fd, buffer.data(), buffer.size());
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            break;
        }
        table.append(buffer.data(), length);
    }
    close(fd);
    return table;
}

// The type of a file system by the magic number statfs(2) reports, for the
// kinds the drive box tells apart; empty for the others, which are fixed disks.
QByteArray typeOfMagic(unsigned long magic)
{
    static constexpr std::array<std::pair<unsigned long, const char*>, 14> kTypes{{
        {0xEF53, "ext4"},
        {0x9123683E, "btrfs"},
        {0x58465342, "xfs"},
        {0x794C7630, "overlay"},
        {0x01021994, "tmpfs"},
        {0x858458F6, "ramfs"},
        {0x6969, "nfs"},
        {0xFF534D42, "cifs"},
        {0xFE534D42, "smb3"},
        {0x01021997, "9p"},
        {0x00C36400, "ceph"},
        {0x5346414F, "afs"},
        {0x9660, "iso9660"},
        {0x15013346, "udf"},
    }};
    const auto known = std::find_if(kTypes.begin(), kTypes.end(),
                                    [magic](const auto& type) { return type.first == magic; });
    return known != kTypes.end() ? QByteArray(known->second) : QByteArray();
}

// The block device with this device number, by the link sysfs keeps for it
// (/sys/dev/block/8:2 -> ../../devices/.../sda/sda2), or empty for file systems
// on no block device (tmpfs, overlay, network shares).
QByteArray blockDeviceOf(dev_t device)
{
    const QByteArray link = "/sys/dev/block/" + QByteArray::number(major(device)) + ':' +
                            QByteArray::number(minor(device));
    const std::optional<QByteArray> target = readLink(link);
    if (!target) {
        return QByteArray();
    }
    return "/dev/" + target->mid(target->lastIndexOf('/') + 1);
}

} // namespace

QList<MountRecord> withRootVolume(QList<MountRecord> mounts,
                                  const std::function<MountRecord()>& rootRecord)
{
    const bool rootListed = std::any_of(mounts.begin(), mounts.end(),
                                        [](const MountRecord& m) { return m.mountPoint == "/"; });
    if (!rootListed) {
        mounts.prepend(rootRecord());
    }
    return mounts;
}

MountRecord rootFolderRecord()
{
    struct Facts {
        unsigned long magic = 0;
        dev_t device = 0;
    };
    // The root may itself be a share that no longer answers: then it is still
    // listed, as a fixed disk of unknown kind.
    const std::optional<std::optional<Facts>> facts =
        callWithDeadline("/", [](CallProgress&) -> std::optional<Facts> {
            struct statfs fileSystem {};
            struct stat folder {};
            if (statfs("/", &fileSystem) != 0 || stat("/", &folder) != 0) {
                return std::nullopt;
            }
            return Facts{static_cast<unsigned long>(fileSystem.f_type), folder.st_dev};
        });
    MountRecord root;
    root.mountPoint = "/";
    if (facts && *facts) {
        root.fileSystemType = typeOfMagic((*facts)->magic);
        root.device = blockDeviceOf((*facts)->device);
    }
    return root;
}

QList<MountRecord> parseMountInfo(QByteArrayView table)
{
    QList<MountRecord> mounts;
    qsizetype start = 0;
    while (start < table.size()) {
        qsizetype end = table.indexOf('\n', start);
        if (end < 0) {
            end = table.size();
        }
        if (std::optional<MountRecord> mount =
                parseMountInfoLine(table.sliced(start, end - start))) {
            mounts.append(std::move(*mount));
        }
        start = end + 1;
    }
    return mounts;
}

QByteArray decodeUdevName(QByteArrayView name)
{
    QByteArray decoded;
    decoded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            hexDigit(name[i + 2]) >= 0 && hexDigit(name[i + 3]) >= 0) {
            decoded.append(static_cast<char>(hexDigit(name[i + 2]) * 16 + hexDigit(name[i + 3])));
            i += 3;
        } else {
            decoded.append(name[i]);
        }
    }
    return decoded;
}

std::optional<Volume> classifyMount(const MountRecord& mount)
{
    if (mount.mountPoint.isEmpty() || isSystemMount(mount)) {
        return std::nullopt;
    }
    Volume volume;
    volume.mountPoint = mount.mountPoint;
    if (mount.removable) {
        volume.kind = VolumeKind::Removable;
        volume.text = displayText(mount.mountPoint) + u':';
    } else if (isNetworkType(mount.fileSystemType)) {
        volume.kind = VolumeKind::Network;
        volume.text = mount.device.isEmpty()
                          ? labelText(mount)
                          : QStringLiteral("%1: %2").arg(displayText(mount.mountPoint),
                                                         displayText(mount.device).toLower());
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
        const auto same = std::find_if(volumes.begin(), volumes.end(), [&](const Volume& v) {
            return v.mountPoint == mount.mountPoint;
        });
        std::optional<Volume> volume = classifyMount(mount);
        // A later mount on the same mount point hides the earlier one, also
        // when the later one is not offered itself.
        if (same != volumes.end()) {
            volumes.erase(same);
        }
        if (volume) {
            volumes.append(std::move(*volume));
        }
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& a, const Volume& b) { return a.mountPoint < b.mountPoint; });
    return volumes;
}

QList<MountRecord> mountedFileSystems()
{
    QList<MountRecord> mounts = withRootVolume(parseMountInfo(readMountTable()), rootFolderRecord);
    const QHash<QByteArray, QString> labels = labelsByDevice();
    for (MountRecord& mount : mounts) {
        if (!mount.device.startsWith("/dev/")) {
            continue; // network sources, tmpfs, overlay: no device, no label
        }
        const QByteArray node = deviceNode(mount.device);
        mount.label = labels.value(node);
        mount.removable = isRemovableNode(node);
    }
    return mounts;
}

qsizetype volumeHolding(const QList<Volume>& volumes, QByteArrayView folder)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < volumes.size(); ++i) {
        const QByteArray& mountPoint = volumes.at(i).mountPoint;
        if (isUnder(folder, mountPoint) &&
            (best < 0 || mountPoint.size() > volumes.at(best).mountPoint.size())) {
            best = i;
        }
    }
    return best;
}

QByteArray mountPointHolding(QByteArrayView path)
{
    QByteArray absolute = path.toByteArray();
    if (!absolute.startsWith('/')) {
        const QByteArray current = currentFolder();
        absolute = (current.isEmpty() ? QByteArray("/") : current) + '/' + absolute;
    }
    const QByteArray normal = lexicallyNormal(absolute);
    QByteArray best;
    for (const MountRecord& mount : parseMountInfo(readMountTable())) {
        if (isUnder(normal, mount.mountPoint) && mount.mountPoint.size() > best.size()) {
            best = mount.mountPoint;
        }
    }
    return best;
}
