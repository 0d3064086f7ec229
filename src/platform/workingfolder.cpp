// SPDX-License-Identifier: MIT
#include "platform/workingfolder.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

QByteArray currentFolder()
{
    // getcwd reads the kernel's own record of the folder; nothing is asked of
    // its volume.
    const std::unique_ptr<char, void (*)(void*)> path(getcwd(nullptr, 0), std::free);
    return path ? QByteArray(path.get()) : QByteArray();
}
