// Base class for objects that own a resource and must not be copied.
#pragma once

namespace Vorlek {

class CNoncopyable
{
protected:
    CNoncopyable() = default;
    ~CNoncopyable() = default;

public:
    CNoncopyable(const CNoncopyable&) = delete;
    CNoncopyable& operator=(const CNoncopyable&) = delete;
};

} // namespace Vorlek
