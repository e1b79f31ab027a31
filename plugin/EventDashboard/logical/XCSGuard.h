// Scoped lock over the client runtime's XCS_Mutex.
#pragma once

#include "xcs/XCS_Mutex.h"

class XCS_Guard
{
public:
    explicit XCS_Guard(XCS_Mutex* mutex);         // locks *mutex (a null pointer locks nothing)
    ~XCS_Guard();                                 // Release()
    XCS_Guard(const XCS_Guard&) = delete;         // two owners of one lock would unlock it twice
    XCS_Guard& operator=(const XCS_Guard& other); // copies the pointer only

    // Unlocks once: afterwards the pointer is null, so a second Release() or the destructor does
    // nothing.
    void Release();

private:
    XCS_Mutex* m_pMutex = nullptr;
};
