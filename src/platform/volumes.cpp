// SPDX-License-Identifier: MIT
#include "platform/volumes.h"

#include "platform/boundedcall.h"
#include "platform/displaytext.h"
#include "platform/workingfolder.h"

#include <QHash>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <libmount/libmount.h>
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

QByteArray fromLibmount(const char* text)
{
    return text != nullptr ? QByteArray(text) : QByteArray();
}

// The records of a table libmount has read, in its order.
QList<MountRecord> recordsOf(libmnt_table* table)
{
    QList<MountRecord> mounts;
    const std::unique_ptr<libmnt_iter, void (*)(libmnt_iter*)> iterator(
        mnt_new_iter(MNT_ITER_FORWARD), mnt_free_iter);
    libmnt_fs* fs = nullptr;
    while (iterator && mnt_table_next_fs(table, iterator.get(), &fs) == 0) {
        MountRecord mount;
        mount.mountPoint = fromLibmount(mnt_fs_get_target(fs));
        if (!mount.mountPoint.startsWith('/')) {
            continue;
        }
        mount.device = fromLibmount(mnt_fs_get_source(fs));
        mount.fileSystemType = fromLibmount(mnt_fs_get_fstype(fs));
        mount.root = mnt_fs_get_root(fs) != nullptr ? fromLibmount(mnt_fs_get_root(fs)) : "/";
        mount.deviceNumber = mnt_fs_get_devno(fs);
        mounts.append(std::move(mount));
    }
    return mounts;
}

using Table = std::unique_ptr<libmnt_table, void (*)(libmnt_table*)>;

// A line libmount cannot read is skipped, as the kernel never writes one.
int skipLine(libmnt_table*, const char*, int)
{
    return 1;
}

// The kernel's mount table of this process. libmount reads the table only; no
// mounted file system is asked anything.
QList<MountRecord> systemMountTable()
{
    const Table table(mnt_new_table(), mnt_unref_table);
    if (!table) {
        return {};
    }
    mnt_table_set_parser_errcb(table.get(), skipLine);
    if (mnt_table_parse_file(table.get(), "/proc/self/mountinfo") != 0) {
        return {};
    }
    return recordsOf(table.get());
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

// sysfs's folder of the block device with this number; it exists only for
// file systems on a block device (not tmpfs, overlay, shares, btrfs's own
// numbers).
QByteArray sysfsBlockFolder(dev_t device)
{
    return "/sys/dev/block/" + QByteArray::number(major(device)) + ':' +
           QByteArray::number(minor(device));
}

// The block device's removable flag; a partition takes its disk's, the folder
// above its own.
bool isRemovableDevice(dev_t device)
{
    const QByteArray folder = sysfsBlockFolder(device);
    if (!readSmallFile(folder + "/partition").isEmpty()) {
        return readSmallFile(folder + "/../removable") == "1";
    }
    return readSmallFile(folder + "/removable") == "1";
}

// The device number of the node that `path` names under /dev, following its
// links only while they stay on the file system mounted there (/dev/fd leads
// into /proc and from there anywhere); 0 when it names none.
dev_t deviceNodeNumber(QByteArrayView path)
{
    if (!path.startsWith("/dev/")) {
        return 0;
    }
    const int dev = open("/dev", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dev < 0) {
        return 0;
    }
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
    const QByteArray beneath = path.sliced(5).toByteArray();
    const int node = int(syscall(SYS_openat2, dev, beneath.constData(), &how, sizeof how));
    close(dev);
    if (node < 0) {
        return 0;
    }
    struct stat info {};
    const bool isBlock = fstat(node, &info) == 0 && S_ISBLK(info.st_mode);
    close(node);
    return isBlock ? info.st_rdev : 0;
}

// Volume labels by device number, from the links udev keeps under
// /dev/disk/by-label (named by the label, pointing at the node).
QHash<dev_t, QString> labelsByDevice()
{
    QHash<dev_t, QString> labels;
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
        if (const dev_t device = deviceNodeNumber(folder + '/' + name); device != 0) {
            labels.insert(device, displayText(decodeUdevName(name)));
        }
    }
    return labels;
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

// The node of the block device with this number, by the link sysfs keeps for
// it (/sys/dev/block/8:2 -> ../../devices/.../sda/sda2), or empty.
QByteArray blockDeviceOf(dev_t device)
{
    std::array<char, 4096> target{};
    const QByteArray link = sysfsBlockFolder(device);
    const ssize_t length = readlink(link.constData(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
        return QByteArray();
    }
    const QByteArray path(target.data(), length);
    return "/dev/" + path.mid(path.lastIndexOf('/') + 1);
}

// `path` with "." and ".." parts taken out, without asking the system (the
// path's bytes stay as they are).
QByteArray lexicallyNormal(const QByteArray& path)
{
    QByteArray normal =
        QByteArray::fromStdString(std::filesystem::path(path.toStdString()).lexically_normal());
    while (normal.size() > 1 && normal.endsWith('/')) {
        normal.chop(1);
    }
    return normal;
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
        root.deviceNumber = (*facts)->device;
    }
    return root;
}

QList<MountRecord> parseMountInfo(QByteArrayView table)
{
    if (table.isEmpty()) {
        return {};
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> stream(
        fmemopen(const_cast<char*>(table.data()), size_t(table.size()), "r"), std::fclose);
    const Table parsed(mnt_new_table(), mnt_unref_table);
    if (!stream || !parsed) {
        return {};
    }
    mnt_table_set_parser_errcb(parsed.get(), skipLine);
    if (mnt_table_parse_stream(parsed.get(), stream.get(), "mountinfo") != 0) {
        return {};
    }
    return recordsOf(parsed.get());
}

QByteArray decodeUdevName(QByteArrayView name)
{
    QByteArray decoded;
    decoded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3])) != 0) {
            decoded.append(QByteArray::fromHex(name.sliced(i + 2, 2).toByteArray()));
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
    QList<MountRecord> mounts = withRootVolume(systemMountTable(), rootFolderRecord);
    const QHash<dev_t, QString> labels = labelsByDevice();
    for (MountRecord& mount : mounts) {
        // The table's device number names the block device; where it names
        // none (btrfs numbers its own subvolumes), the source's node under
        // /dev may. Network sources, tmpfs and overlay have neither.
        dev_t device = mount.deviceNumber;
        if (device == 0 || access(sysfsBlockFolder(device).constData(), F_OK) != 0) {
            device = deviceNodeNumber(mount.device);
        }
        if (device != 0) {
            mount.label = labels.value(device);
            mount.removable = isRemovableDevice(device);
        }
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
    for (const MountRecord& mount : systemMountTable()) {
        if (isUnder(normal, mount.mountPoint) && mount.mountPoint.size() > best.size()) {
            best = mount.mountPoint;
        }
    }
    return best;
}
