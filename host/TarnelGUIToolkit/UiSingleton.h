// Process-wide GUI objects of the toolkit (wait watcher, notice manager), created on first use.
#pragma once

#include <QCoreApplication>

namespace TarnelGUIToolkit {

// GUI objects must die before the application object tears down the window system, so the
// instance is released by a Qt post routine (run from ~QCoreApplication) instead of at static
// destruction. Asking again afterwards creates a fresh object. GUI thread only.
template <class T> class CUiSingleton
{
public:
    static T& Instance()
    {
        if (!s_instance) {
            s_instance = new T();
            qAddPostRoutine(&CUiSingleton<T>::release);
        }
        return *s_instance;
    }

    CUiSingleton() = delete;

private:
    static void release()
    {
        T* instance = s_instance;
        s_instance = nullptr;
        delete instance;
    }

    static inline T* s_instance = nullptr;
};

} // namespace TarnelGUIToolkit
