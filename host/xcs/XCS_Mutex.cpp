// The client runtime's mutex over a recursive pthread mutex.
#include "xcs/XCS_Mutex.h"

namespace {
// pthread_mutex_init takes its settings from the attribute object once, so the object can be
// destroyed straight afterwards without touching the mutex.
void initRecursive(pthread_mutex_t* mutex)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}
} // namespace

XCS_Mutex::XCS_Mutex()
{
    initRecursive(&m_mutex);
}

XCS_Mutex::~XCS_Mutex()
{
    pthread_mutex_destroy(&m_mutex);
}

XCS_Mutex::XCS_Mutex(const XCS_Mutex&)
{
    // A fresh init instead of a copy of the source's bytes, because POSIX leaves the use of a
    // copied pthread_mutex_t undefined.
    initRecursive(&m_mutex);
}

XCS_Mutex& XCS_Mutex::operator=(const XCS_Mutex&)
{
    return *this;
}

int XCS_Mutex::Lock()
{
    return pthread_mutex_lock(&m_mutex);
}

int XCS_Mutex::Unlock()
{
    return pthread_mutex_unlock(&m_mutex);
}

int XCS_Mutex::TryLock()
{
    return pthread_mutex_trylock(&m_mutex);
}
