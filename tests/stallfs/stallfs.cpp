// SPDX-License-Identifier: MIT
// A read-only FUSE file system that shows a folder of this machine and stalls
// on demand, as a network share does when its server stops answering.
//
//   stallfs <folder> <mount-point> <gate-file> [fuse options...]
//
// While <gate-file> exists, every call (statfs, getattr, readdir, open, read,
// ...) waits until the file is removed. While it reads "cached", the calls a
// network file system client answers from its cache (getattr, access,
// readlink) go on and only the others wait, as on a share whose server has
// gone while the client still holds its attributes. A waiting call that the kernel
// interrupts (its caller got a fatal signal, e.g. the process is exiting)
// gives up with EINTR: the caller's thread would otherwise stay in
// uninterruptible sleep and its process could not end.
//
// It mounts with the source "me@nas:/photos" and the type "fuse.sshfs", so that
// the mount table shows it as a network share. Attributes and names are never
// cached by the kernel, so every look-up reaches this program.

#define FUSE_USE_VERSION 312

#include <fuse.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string g_folder;
std::string g_gate;

std::string backing(const char* path)
{
    return g_folder + path;
}

// Whether the gate lets through the calls answered from a client's cache.
bool gateLetsCachedCallsPass()
{
    char text[7] = {};
    FILE* gate = std::fopen(g_gate.c_str(), "re");
    if (gate == nullptr) {
        return false;
    }
    const size_t got = std::fread(text, 1, 6, gate);
    std::fclose(gate);
    return got == 6 && std::strcmp(text, "cached") == 0;
}

// 0 once the gate lets the call pass; -EINTR when the waiting call was
// interrupted. `cacheable`: a call a client answers from its cache.
int passGate(bool cacheable = false)
{
    while (access(g_gate.c_str(), F_OK) == 0) {
        if (cacheable && gateLetsCachedCallsPass()) {
            return 0;
        }
        if (fuse_interrupted() != 0) {
            return -EINTR;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

int errnoResult(int result)
{
    return result < 0 ? -errno : result;
}

void* init(fuse_conn_info* /*connection*/, fuse_config* config)
{
    config->intr = 1; // tell a waiting call when the kernel interrupts it
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1; // every read reaches us, none is served from the page cache
    return nullptr;
}

int getattr(const char* path, struct stat* info, fuse_file_info* /*file*/)
{
    if (const int gate = passGate(true); gate != 0) {
        return gate;
    }
    return errnoResult(lstat(backing(path).c_str(), info));
}

int readlinkCall(const char* path, char* buffer, size_t size)
{
    if (const int gate = passGate(true); gate != 0) {
        return gate;
    }
    const ssize_t length = readlink(backing(path).c_str(), buffer, size - 1);
    if (length < 0) {
        return -errno;
    }
    buffer[length] = '\0';
    return 0;
}

int accessCall(const char* path, int mode)
{
    if (const int gate = passGate(true); gate != 0) {
        return gate;
    }
    return errnoResult(access(backing(path).c_str(), mode));
}

int opendirCall(const char* path, fuse_file_info* /*file*/)
{
    if (const int gate = passGate(); gate != 0) {
        return gate;
    }
    DIR* dir = opendir(backing(path).c_str());
    if (dir == nullptr) {
        return -errno;
    }
    closedir(dir);
    return 0;
}

int readdirCall(const char* path, void* buffer, fuse_fill_dir_t fill, off_t /*offset*/,
                fuse_file_info* /*file*/, fuse_readdir_flags /*flags*/)
{
    if (const int gate = passGate(); gate != 0) {
        return gate;
    }
    DIR* dir = opendir(backing(path).c_str());
    if (dir == nullptr) {
        return -errno;
    }
    while (const dirent* entry = readdir(dir)) {
        struct stat info {};
        info.st_ino = entry->d_ino;
        info.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            break;
        }
    }
    closedir(dir);
    return 0;
}

int openCall(const char* path, fuse_file_info* file)
{
    if (const int gate = passGate(); gate != 0) {
        return gate;
    }
    if ((file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    const int fd = open(backing(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int readCall(const char* /*path*/, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    if (const int gate = passGate(); gate != 0) {
        return gate;
    }
    return static_cast<int>(
        errnoResult(static_cast<int>(pread(static_cast<int>(file->fh), buffer, size, offset))));
}

int releaseCall(const char* /*path*/, fuse_file_info* file)
{
    close(static_cast<int>(file->fh));
    return 0;
}

int statfsCall(const char* /*path*/, struct statvfs* info)
{
    if (const int gate = passGate(); gate != 0) {
        return gate;
    }
    return errnoResult(statvfs(g_folder.c_str(), info));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <folder> <mount-point> <gate-file> [fuse options...]\n",
                     argv[0]);
        return 2;
    }
    g_folder = argv[1];
    g_gate = argv[3];
    // Unmount and end with the test that started us, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    fuse_operations operations{};
    operations.init = init;
    operations.getattr = getattr;
    operations.readlink = readlinkCall;
    operations.access = accessCall;
    operations.opendir = opendirCall;
    operations.readdir = readdirCall;
    operations.open = openCall;
    operations.read = readCall;
    operations.release = releaseCall;
    operations.statfs = statfsCall;

    // The library tells a thread of an interrupted call with SIGUSR1, but sets
    // up no handler for it when interrupts are switched on in init(); an empty
    // one keeps the signal from ending the program (the waiting loop notices
    // the interrupt by itself).
    struct sigaction ignoreInterrupt {};
    ignoreInterrupt.sa_handler = [](int) {};
    sigemptyset(&ignoreInterrupt.sa_mask);
    sigaction(SIGUSR1, &ignoreInterrupt, nullptr);

    std::vector<std::string> options = {argv[0], "-o", "ro,fsname=me@nas:/photos,subtype=sshfs"};
    for (int i = 4; i < argc; ++i) {
        options.emplace_back(argv[i]);
    }
    std::vector<char*> arguments;
    for (std::string& option : options) {
        arguments.push_back(option.data());
    }
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(arguments.size()), arguments.data());
    fuse* fs = fuse_new(&args, &operations, sizeof(operations), nullptr);
    if (fs == nullptr) {
        return 1;
    }
    int result = 1;
    if (fuse_mount(fs, argv[2]) == 0) {
        if (fuse_set_signal_handlers(fuse_get_session(fs)) == 0) {
            // One thread per waiting call, and enough of them that a pile of
            // stalled calls never keeps the interrupt that ends one from
            // being read.
            fuse_loop_config* loop = fuse_loop_cfg_create();
            fuse_loop_cfg_set_max_threads(loop, 256);
            result = fuse_loop_mt(fs, loop) == 0 ? 0 : 1;
            fuse_loop_cfg_destroy(loop);
            fuse_remove_signal_handlers(fuse_get_session(fs));
        }
        fuse_unmount(fs);
    }
    fuse_destroy(fs);
    fuse_opt_free_args(&args);
    return result;
}
