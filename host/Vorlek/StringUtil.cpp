// printf-style formatting and text replacement on std::string.
#include "Vorlek/StringUtil.h"

#include <cstdio>
#include <vector>

namespace Vorlek::StringUtil {

// Formats into a stack buffer first and allocates only when the result does not fit, while
// StringReplace() builds its result in one pass from left to right.
std::string FormatStringV(const char* format, va_list args)
{
    if (!format)
        return {};
    char small[256];
    va_list copy;
    // The first vsnprintf consumes its list, so it gets a copy and `args` stays fresh for a second
    // pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return {};
    // `needed` excludes the terminator: 255 characters still fit, 256 take the second pass.
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    std::string result(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(result.data(), result.size(), format, args);
    result.resize(static_cast<size_t>(needed));
    return result;
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

// Inserted text is not searched again, so a `to` containing `from` cannot loop: "aaa" with "aa"
// replaced by "b" gives "ba".
std::string StringReplace(const std::string& source, const std::string& from, const std::string& to)
{
    if (from.empty())
        return source;
    std::string result;
    result.reserve(source.size());
    size_t pos = 0;
    for (;;) {
        const size_t hit = source.find(from, pos);
        if (hit == std::string::npos)
            break;
        result.append(source, pos, hit - pos);
        result += to;
        pos = hit + from.size();
    }
    result.append(source, pos, std::string::npos);
    return result;
}

} // namespace Vorlek::StringUtil
