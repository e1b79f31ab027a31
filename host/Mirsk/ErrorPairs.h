// The error pairs of a device request (Vorlek::Error::ErrorCode), named: domains and their details.
#pragma once

#include "Vorlek/Error.h"

#include <curl/curl.h>

#include <cstdint>

namespace Mirsk::Error {

// The first number: the layer that failed.
enum Domain : int32_t
{
    kTransport = 1,      // second: libcurl's CURLcode, by its CURLE_ name
    kHttpStatus = 2,     // second: an HttpStatus, the answer had no device status body
    kDeviceStatus = 3,   // second: the body's errorCode when non-zero, else a DeviceStatus
    kRefusedLocally = 4, // second: a LocalRefusal
};

// Second numbers of kRefusedLocally: nothing was sent, or the answer was dropped.
enum LocalRefusal : int32_t
{
    kUnknownDevice = 1,
    kBadRequestLine = 2,
    kAnswerTooLarge = 3,
    kDeviceOffline = 4,
    kUnreadableAnswer = 5, // a 2xx answer whose body is malformed or cut off
    kCancelled = 6,        // the caller cancelled, or the client is quitting
    // The device's digest challenge was not answered, so the password was never used:
    kDigestWithoutQop = 7,     // it offers only the RFC 2069 form (no qop) or qop=auth-int
    kDigestUnsupported = 8,    // only algorithms other than MD5 and SHA-256
    kDigestDowngrade = 9,      // only an algorithm weaker than one it offered before
    kDigestControlCharacter = 10, // its realm, nonce or opaque holds CR, LF or another control byte
    kBadUserName = 11,         // the registered user name holds a control character
    kNoPassword = 12,          // the device wants a login and no password is known: nothing sent
    kPasswordRefused = 13,     // the device refused this password before: it is not sent again
    kCertificateChanged = 14,  // another certificate than the one trusted for the device
};

// Second numbers of kHttpStatus that the client tells apart.
enum HttpStatus : int32_t
{
    kBadRequest = 400,
    kUnauthorized = 401,
    kForbidden = 403,
    kNotFound = 404,
    kMethodNotAllowed = 405,
    kRequestTimeout = 408,
    kPayloadTooLarge = 413,
    kInternalServerError = 500,
    kNotImplemented = 501,
    kBadGateway = 502,
    kServiceUnavailable = 503,
    kGatewayTimeout = 504,
};

// The statusCode values of a device status body that the client tells apart.
enum DeviceStatus : int32_t
{
    kDeviceBusy = 2,
    kDeviceError = 3,
    kInvalidOperation = 4,
    kInvalidFormat = 5,
    kInvalidContent = 6,
    kRebootRequired = 7,
};

inline Vorlek::Error::ErrorCode transportError(CURLcode code)
{
    return {kTransport, static_cast<int32_t>(code)};
}
inline Vorlek::Error::ErrorCode httpStatusError(int32_t status)
{
    return {kHttpStatus, status};
}
inline Vorlek::Error::ErrorCode deviceStatusError(int32_t code)
{
    return {kDeviceStatus, code};
}
inline Vorlek::Error::ErrorCode refusedLocally(LocalRefusal why)
{
    return {kRefusedLocally, why};
}

} // namespace Mirsk::Error
