// One live instance of a QObject class at a time, reached class-wide; null once the owner deleted
// it.
#pragma once

#include <QObject>
#include <QPointer>

namespace TarnelGUIToolkit {

// T derives from QObject and from CObjectSingleton<T>, and has a constructor taking a QObject
// parent. The guarded pointer clears itself when the instance is destroyed (normally with its
// parent).
template <class T> class CObjectSingleton
{
public:
    // The live instance; when none is alive, a new one with `parent` as its QObject parent.
    static T* createInstance(QObject* parent)
    {
        if (s_instance.isNull())
            s_instance = new T(parent);
        return s_instance.data();
    }

    // The live instance, or null.
    static T* getInstance() { return s_instance.data(); }

protected:
    CObjectSingleton() = default;
    ~CObjectSingleton() = default;

private:
    static inline QPointer<T> s_instance;
};

} // namespace TarnelGUIToolkit
