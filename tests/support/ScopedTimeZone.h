// Sets TZ for the scope of a test case and puts the previous value back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class ScopedTz
{
public:
    explicit ScopedTz(const std::string& tz)
    {
        if (const char* old = std::getenv("TZ")) {
            m_had = true;
            m_old = old;
        }
        setenv("TZ", tz.c_str(), 1);
        tzset();
    }
    ~ScopedTz()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};
