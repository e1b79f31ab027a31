// The client runtime's mutual-exclusion lock (a recursive pthread mutex).
#pragma once

#include <pthread.h>

// Recursive: the owning thread may lock again and must unlock as often. Lock() and Unlock() return
// 0 on success or the pthread error number (Unlock() by a thread that does not hold it gives EPERM
// instead of undefined behaviour).
//
// Copying a mutex gives a new, unlocked mutex: a lock belongs to one object and is never shared or
// moved by a copy, so copy assignment leaves both objects' lock state as it was.
class XCS_Mutex
{
public:
    XCS_Mutex();
    ~XCS_Mutex();
    XCS_Mutex(const XCS_Mutex& other);
    XCS_Mutex& operator=(const XCS_Mutex& other);

    int Lock();
    int Unlock();
    // 0 when the lock was taken, EBUSY when another thread holds it.
    int TryLock();

private:
    pthread_mutex_t m_mutex;
};
