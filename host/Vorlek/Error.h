// The client's error-code pair and the calling thread's last error.
#pragma once

#include <cstdint>

namespace Vorlek::Error {

// Two signed 32-bit numbers: the first names the layer (see the device protocol's table), the
// second the detail. The zero pair means "no error".
struct ErrorCode
{
    int32_t first = 0;
    int32_t second = 0;

    ErrorCode() = default;
    ErrorCode(int32_t f, int32_t s) : first(f), second(s) {}
    bool isZero() const { return first == 0 && second == 0; }
    bool operator==(const ErrorCode& o) const { return first == o.first && second == o.second; }
    bool operator!=(const ErrorCode& o) const { return !(*this == o); }
};

// The last error of the calling thread (thread-local; the zero pair on a new thread).
ErrorCode GetLastError();
void SetLastError(const ErrorCode& code);
inline void SetLastError(int32_t first, int32_t second)
{
    SetLastError(ErrorCode(first, second));
}
inline void ClearLastError()
{
    SetLastError(ErrorCode());
}

} // namespace Vorlek::Error
