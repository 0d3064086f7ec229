// SPDX-License-Identifier: MIT
#include "platform/boundedcall.h"

void CallProgress::tick()
{
    std::lock_guard lock(m_mutex);
    ++m_ticks;
    m_changed.notify_all();
}

void CallProgress::finish()
{
    std::lock_guard lock(m_mutex);
    m_done = true;
    m_changed.notify_all();
}

bool CallProgress::waitFor(std::chrono::milliseconds deadline)
{
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        const unsigned long ticks = m_ticks;
        if (!m_changed.wait_for(lock, deadline, [&] { return m_done || m_ticks != ticks; })) {
            return false;
        }
    }
    return true;
}
