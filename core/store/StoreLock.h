// CStoreLock: the lock of the main database, shared by its history log and its address block,
// so the host (through "App"), the saves and the workers that add history records take one lock.
// It knows its owning thread: a thread that holds it may take it again (a host holding "App"
// that then saves does not deadlock); it is released when every Lock has its UnLock.
// Waits without a time limit; traces at level 11 who waits for whom.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CStoreLock {
public:
    // szName starts the trace lines ("LockDB by %s, wait for:%s").
    explicit CStoreLock(const char* szName) : m_sName(szName) {}
    CStoreLock(const CStoreLock&) = delete;
    CStoreLock& operator=(const CStoreLock&) = delete;

    void Lock(const char* szHolder);
    // A release by a thread that does not hold the lock is traced and ignored.
    void UnLock(const char* szHolder);
    bool IsHeldByThisThread();

private:
    const std::string m_sName;
    std::mutex m_mutex;  // guards the three fields below
    std::condition_variable m_released;
    std::thread::id m_owner;
    uint32_t m_nDepth = 0;
    std::string m_sHolder;
};

class CStoreLockGuard {
public:
    CStoreLockGuard(CStoreLock& lock, const char* szHolder) : m_lock(lock), m_szHolder(szHolder) {
        m_lock.Lock(szHolder);
    }
    ~CStoreLockGuard() { m_lock.UnLock(m_szHolder); }
    CStoreLockGuard(const CStoreLockGuard&) = delete;
    CStoreLockGuard& operator=(const CStoreLockGuard&) = delete;

private:
    CStoreLock& m_lock;
    const char* m_szHolder;
};
