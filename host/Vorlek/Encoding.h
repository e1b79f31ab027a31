// Conversions between the local 8-bit code page and UTF-8.
#pragma once

#include <string>

namespace Vorlek {

std::string LocalToUTF8(const std::string& text);
std::string UTF8ToLocal(const std::string& text);

} // namespace Vorlek
