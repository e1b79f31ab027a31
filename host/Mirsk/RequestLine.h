// The request-line check of the pass-through, callable on its own (tests and fuzzers).
#pragma once

#include <string>

namespace Mirsk {

// Splits "METHOD SP path-and-query [CRLF]" exactly as passThrough does before sending anything:
// true with method and path filled when METHOD is GET, POST, PUT or DELETE and the path starts with
// '/' and holds no blank, CR, LF, control or non-ASCII byte; false otherwise (outputs unspecified).
bool splitRequestLine(const std::string& requestLine, std::string& method, std::string& path);

} // namespace Mirsk
