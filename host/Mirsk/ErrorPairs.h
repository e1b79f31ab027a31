// The error pairs of a device request (Vorlek::Error::ErrorCode), named: domains and their details.
#pragma once

#include "Vorlek/Error.h"

#include <cstdint>

namespace Mirsk::Error {

// The first number: the layer that failed.
enum Domain : int32_t
{
    kTransport = 1,      // second: libcurl's CURLcode (TransportCode names those told apart)
    kHttpStatus = 2,     // second: an HttpStatus, the answer had no device status body
    kDeviceStatus = 3,   // second: the body's errorCode when non-zero, else a DeviceStatus
    kRefusedLocally = 4, // second: a LocalRefusal
};

// Second numbers of kTransport that the client tells apart: libcurl's CURLcode values, named here
// so that no caller needs libcurl's headers (Mirsk's sources check that the numbers match).
enum TransportCode : int32_t
{
    kFailedInit = 2,
    kCouldNotResolveHost = 6,
    kCouldNotConnect = 7,
    kPartialAnswer = 18,          // the answer stopped part-way
    kTimedOut = 28,
    kTlsConnectFailed = 35,
    kOldCertificateUntrusted = 51, // what older libcurl versions gave an untrusted certificate
    kGotNothing = 52,             // closed without an answer
    kSendFailed = 55,
    kReceiveFailed = 56,
    kTlsCertificateProblem = 58,  // the client's own certificate (none is used)
    kCertificateUntrusted = 60,   // Mirsk::lastCertificate() says why
    kFileSizeExceeded = 63,
    kCaFileUnreadable = 77,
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

// `code` is a TransportCode or another CURLcode.
inline Vorlek::Error::ErrorCode transportError(int32_t code)
{
    return {kTransport, code};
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

// What a failed request means for whoever shows the device: the one reading of the pairs that the
// device list, the dashboard and the site overview share.
enum class FailureKind
{
    NoPassword,           // a login is needed and no password is known (nothing was sent)
    WrongPassword,        // the device refused the password, now or before
    CertificateChanged,   // another certificate than the one trusted for it
    CertificateUntrusted, // its certificate is not trusted
    Unreachable,          // no connection, no answer in time, offline or not registered
    NotSupported,         // the device answered that it cannot do this (or with its own error)
    BadAnswer,            // anything else: an answer that is not the device's, a local refusal
};

// `certificateProblem`: the request's certificate check found a problem (Mirsk::lastCertificate()
// has problems set), which a TLS failure with another transport code can hide.
inline FailureKind failureKindOf(const Vorlek::Error::ErrorCode& error,
                                 bool certificateProblem = false)
{
    if (error == refusedLocally(kNoPassword))
        return FailureKind::NoPassword;
    if (error == refusedLocally(kPasswordRefused) || error == httpStatusError(kUnauthorized))
        return FailureKind::WrongPassword;
    if (error == refusedLocally(kCertificateChanged))
        return FailureKind::CertificateChanged;
    if (certificateProblem || error == transportError(kCertificateUntrusted))
        return FailureKind::CertificateUntrusted;
    if (error.first == kTransport || error == refusedLocally(kDeviceOffline) ||
        error == refusedLocally(kUnknownDevice))
        return FailureKind::Unreachable;
    if ((error.first == kHttpStatus &&
         (error.second == kNotFound || error.second == kMethodNotAllowed ||
          error.second == kNotImplemented || error.second == kForbidden)) ||
        error.first == kDeviceStatus)
        return FailureKind::NotSupported;
    return FailureKind::BadAnswer;
}

} // namespace Mirsk::Error
