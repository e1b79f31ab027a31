// Scoped lock over XCS_Mutex: locks on construction, unlocks once on Release() or destruction.
#include "EventDashboard/logical/XCSGuard.h"

XCS_Guard::XCS_Guard(XCS_Mutex* mutex) : m_pMutex(mutex)
{
    if (m_pMutex)
        m_pMutex->Lock();
}

XCS_Guard::~XCS_Guard()
{
    Release();
}

XCS_Guard& XCS_Guard::operator=(const XCS_Guard& other)
{
    m_pMutex = other.m_pMutex;
    return *this;
}

void XCS_Guard::Release()
{
    if (m_pMutex) {
        m_pMutex->Unlock();
        m_pMutex = nullptr;
    }
}
