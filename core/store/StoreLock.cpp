/*
 * Implements a re-entrant lock on a mutex and a condition variable. Lock adds to the depth when
 * the owning thread takes it again, and otherwise waits until the depth is zero. UnLock counts
 * down and wakes the waiters at zero. Holder names only feed the trace lines.
 */
#include "core/store/StoreLock.h"

#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"

void CStoreLock::Lock(const char* szHolder) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto self = std::this_thread::get_id();
    if (m_nDepth > 0 && m_owner == self) {
        ++m_nDepth;
        return;
    }
    if (m_nDepth > 0)
        Tracer().Write(11, "%s by %s, wait for:%s", m_sName.c_str(), szHolder, m_sHolder.c_str());
    else
        Tracer().Write(21, "%s by %s", m_sName.c_str(), szHolder);
    // The predicate covers spurious wakeups and the case where another waiter, woken by the same
    // notify_all, took the lock first.
    m_released.wait(lock, [this] { return m_nDepth == 0; });
    m_owner = self;
    m_nDepth = 1;
    m_sHolder = szHolder ? szHolder : "";
}

void CStoreLock::UnLock(const char* szHolder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nDepth == 0 || m_owner != std::this_thread::get_id()) {
        Tracer().Write(11, "%s %s unerwartet. Nicht geloked", m_sName.c_str(), szHolder);
        return;
    }
    if (--m_nDepth > 0) return;
    // Only the outermost UnLock compares holder names. A mismatch is traced, but the lock is still
    // released.
    if (!VelunoraStringIsEqual(m_sHolder.c_str(), szHolder))
        Tracer().Write(11, "%s %s unerwartet. MutextLockedBy:%s", m_sName.c_str(), szHolder, m_sHolder.c_str());
    m_sHolder.clear();
    m_owner = {};
    m_released.notify_all();
}

bool CStoreLock::IsHeldByThisThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nDepth > 0 && m_owner == std::this_thread::get_id();
}
