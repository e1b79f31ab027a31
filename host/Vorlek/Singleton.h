// Process-wide accessor for the client's service objects (log, data path, error texts, ...).
#pragma once

namespace Vorlek {

// A function-local static: created on first use, thread-safe since C++11, destroyed at exit.
// Defined inline in the header, so every library of the process shares one instance per type.
template <class T> struct CSingleton
{
    static T& Instance()
    {
        static T instance;
        return instance;
    }
};

} // namespace Vorlek
