// The calling thread's last error.
#include "Vorlek/Error.h"

namespace Vorlek::Error {

namespace {
thread_local ErrorCode t_lastError;
}

ErrorCode GetLastError()
{
    return t_lastError;
}

void SetLastError(const ErrorCode& code)
{
    t_lastError = code;
}

} // namespace Vorlek::Error
