// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// The process's current folder as the system reports it, without touching
// the volume that holds it; empty when it is gone.
QByteArray currentFolder();
