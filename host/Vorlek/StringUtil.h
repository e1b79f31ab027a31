// printf-style formatting and text replacement on std::string.
#pragma once

#include <cstdarg>
#include <string>

namespace Vorlek::StringUtil {

// printf rules; the buffer is sized to the result, so a long message is never cut.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);

// `source` with every occurrence of `from` replaced by `to`; an empty `from` changes nothing.
std::string StringReplace(const std::string& source, const std::string& from,
                          const std::string& to);

} // namespace Vorlek::StringUtil
