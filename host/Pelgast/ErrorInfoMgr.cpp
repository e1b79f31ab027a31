// User-facing texts for the client's error pairs (Vorlek::Error::ErrorCode).
#include "Pelgast/ErrorInfoMgr.h"

#include "Mirsk/ErrorPairs.h"

#include <QCoreApplication>

namespace Pelgast {

namespace {

using namespace Mirsk::Error;

// A row for every second number of its domain that has no row of its own.
constexpr int32_t kAnySecond = 0;

// Has to match the first argument of the QT_TRANSLATE_NOOP entries letter for letter. The macro
// leaves only its second argument in the table, so at run time this constant alone names the
// context. With a different spelling the lookup finds nothing and users see the English source.
const char kContext[] = "Pelgast::CErrorInfoMgr";

// One pair and its sentence. The text may hold %1 for the first number and %2 for the second, both
// of them or neither; fill() copes with each case. The rows point at string literals, so nothing
// has to be freed.
struct Row
{
    // The domain, compared exactly. There is no row for any domain, so an unknown one ends at
    // kGeneric.
    int32_t first;
    // Since kAnySecond is 0, a row cannot single out a real second number 0. Such a pair gets the
    // text for the whole domain.
    int32_t second; // or kAnySecond
    // This is also the key of the translation: after a change of wording here the old entries no
    // longer match, and the sentence shows in English until the language files follow.
    const char* text;
};

// Source texts are readable English; the language files translate them in kContext.
const Row kRows[] = {
    // Transport: libcurl codes
    {kTransport, Mirsk::Error::kCouldNotResolveHost,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device address cannot be resolved.")},
    {kTransport, Mirsk::Error::kCouldNotConnect,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device cannot be reached.")},
    {kTransport, Mirsk::Error::kTimedOut,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device did not answer in time.")},
    {kTransport, Mirsk::Error::kTlsConnectFailed,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The secure connection to the device could not be set up.")},
    // The code older libcurl versions gave an untrusted certificate.
    {kTransport, Mirsk::Error::kOldCertificateUntrusted,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's certificate cannot be trusted.")},
    {kTransport, Mirsk::Error::kTlsCertificateProblem,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The secure connection to the device could not be set up.")},
    {kTransport, Mirsk::Error::kCertificateUntrusted,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's certificate cannot be trusted.")},
    {kTransport, Mirsk::Error::kCaFileUnreadable,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The certificate file for the device cannot be read.")},
    {kTransport, Mirsk::Error::kGotNothing,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device closed the connection without an answer.")},
    // The answer stopped part-way: the device or the network ended the connection.
    {kTransport, Mirsk::Error::kPartialAnswer,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The connection to the device was broken.")},
    {kTransport, Mirsk::Error::kSendFailed,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The connection to the device was broken.")},
    {kTransport, Mirsk::Error::kReceiveFailed,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The connection to the device was broken.")},
    {kTransport, Mirsk::Error::kFileSizeExceeded,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's answer is too large.")},
    {kTransport, kAnySecond,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device cannot be reached (network error %1-%2).")},
    // HTTP status without a device status body
    {kHttpStatus, kBadRequest,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device refused the request as invalid.")},
    {kHttpStatus, kUnauthorized,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The user name or password is wrong.")},
    {kHttpStatus, kForbidden,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The user is not allowed to make this request.")},
    {kHttpStatus, kNotFound,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device does not support this request.")},
    {kHttpStatus, kMethodNotAllowed,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device does not support this request.")},
    {kHttpStatus, kNotImplemented,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device does not support this request.")},
    {kHttpStatus, kRequestTimeout,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device did not answer in time.")},
    {kHttpStatus, kGatewayTimeout,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device did not answer in time.")},
    {kHttpStatus, kPayloadTooLarge,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The request is too large for the device.")},
    {kHttpStatus, kInternalServerError,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device reported an internal error.")},
    {kHttpStatus, kBadGateway,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device is busy or unavailable. Try again later.")},
    {kHttpStatus, kServiceUnavailable,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device is busy or unavailable. Try again later.")},
    {kHttpStatus, kAnySecond,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device refused the request (HTTP status %2).")},
    // Device status body (statusCode, or the device's own errorCode)
    {kDeviceStatus, kDeviceBusy,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device is busy. Try again later.")},
    {kDeviceStatus, kDeviceError,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device reported an internal error.")},
    {kDeviceStatus, kInvalidOperation,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device refused the request: a parameter is not valid.")},
    {kDeviceStatus, kInvalidFormat,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device could not read the request.")},
    {kDeviceStatus, kInvalidContent,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device could not read the request.")},
    {kDeviceStatus, kRebootRequired,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device must be restarted first.")},
    {kDeviceStatus, kAnySecond,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device refused the request (error %1-%2).")},
    // Refused locally, nothing was sent (or the answer was dropped)
    {kRefusedLocally, kUnknownDevice,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device is not in the device list.")},
    {kRefusedLocally, kBadRequestLine,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The request is not valid and was not sent.")},
    {kRefusedLocally, kAnswerTooLarge,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's answer is too large.")},
    {kRefusedLocally, kDeviceOffline,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device is offline.")},
    {kRefusedLocally, kUnreadableAnswer,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's answer cannot be read.")},
    {kRefusedLocally, kCancelled,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The request was cancelled.")},
    {kRefusedLocally, kDigestWithoutQop,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device asks for an outdated, unsafe form of digest login (without "
                       "qop=auth); the password was not sent.")},
    {kRefusedLocally, kDigestUnsupported,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device asks for a digest login algorithm that is not supported (only "
                       "MD5 and SHA-256 are); the password was not sent.")},
    {kRefusedLocally, kDigestDowngrade,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device now offers only a weaker login algorithm than before (MD5 "
                       "after SHA-256); the password was not sent.")},
    {kRefusedLocally, kDigestControlCharacter,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device's login request holds control characters; the password was "
                       "not sent.")},
    {kRefusedLocally, kBadUserName,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device's user name holds control characters; correct it in the "
                       "device list.")},
    {kRefusedLocally, kNoPassword,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device asks for a password, and none has been entered yet.")},
    {kRefusedLocally, kPasswordRefused,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device refused the password; nothing is sent to it until another "
                       "password is entered.")},
    {kRefusedLocally, kCertificateChanged,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device shows another certificate than the one trusted for it; "
                       "nothing was sent.")},
};

// The last resort, for a domain without any row and also for an unlisted number of
// kRefusedLocally, the one domain in the table without a kAnySecond row. The pair 9-5 gives "The
// request failed (error 9-5)."
const char kGeneric[] =
    QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The request failed (error %1-%2).");

// Turns a source text into the final sentence: first the language is chosen, then the numbers are
// put in. The markers are looked for after translation, so a translated sentence may place them
// elsewhere or leave one out.
QString fill(const char* source, int32_t first, int32_t second, bool translated)
{
    // The lookup runs on each call and nothing is cached. translate() hands back the source when
    // no entry exists. The untranslated branch reads the bytes as Latin-1, so source texts have to
    // stay plain ASCII or the log would show wrong characters.
    QString text = translated ? QCoreApplication::translate(kContext, source)
                              : QString::fromLatin1(source);
    // QString::arg fills the lowest-numbered marker present, whatever its number. Without this
    // test the HTTP text, which has only %2, would take the first number: 2-418 would read "HTTP
    // status 2" instead of "HTTP status 418".
    if (text.contains(QLatin1String("%1")))
        text = text.arg(first);
    // Has to come after %1 is filled, because only then is %2 the lowest marker left. For 1-3 the
    // transport text becomes "network error 1-%2" and then "network error 1-3". The test also
    // avoids Qt's warning about an argument without a marker.
    if (text.contains(QLatin1String("%2")))
        text = text.arg(second);
    return text;
}

// The row of the pair, else the row for any second number of its domain, else the generic text.
const char* sourceOf(int32_t first, int32_t second)
{
    // Remembers the domain's general row while the search goes on. An exact row therefore wins
    // wherever it stands in the table, and the order of rows matters only between duplicates: the
    // first exact row wins, but the last general one.
    const Row* fallback = nullptr;
    // A plain walk over the table for each lookup, so a new row needs no sorting and no index.
    for (const Row& row : kRows) {
        if (row.first != first)
            continue;
        // A second number 0 is not taken as an exact match, since it would be comparing with the
        // marker for any number. The pair 1-0 goes on to the general transport row and reads
        // "network error 1-0".
        if (row.second == second && second != kAnySecond)
            return row.text;
        if (row.second == kAnySecond)
            fallback = &row;
    }
    // Never null, so fill() can use the result without a check. The returned pointer is to static
    // text and stays valid for the whole run.
    return fallback ? fallback->text : kGeneric;
}

} // namespace

// Keeps no state: the row is chosen by sourceOf() and the sentence built anew by fill(), so a text
// asked for earlier does not change when the language does, and callers that keep one have to ask
// again.
QString CErrorInfoMgr::GetErrorInfoByCode(int32_t first, int32_t second) const
{
    // Zero stands for no error. Without this check the pair would match no row and come out as a
    // failure, "The request failed (error 0-0)." Callers can test the result with isEmpty().
    if (Vorlek::Error::ErrorCode(first, second).isZero())
        return QString();
    return fill(sourceOf(first, second), first, second, true);
}

// Goes through the same sourceOf() as the text on screen, so both use the same row and the same
// numbers. Only the lookup in the language files is skipped, which keeps the log in English
// whatever language is installed.
QString CErrorInfoMgr::GetLogTextByCode(int32_t first, int32_t second) const
{
    // The same rule as for the screen text; the two checks have to stay alike, or a success would
    // show up as a failure in one of the two places.
    if (Vorlek::Error::ErrorCode(first, second).isZero())
        return QString();
    return fill(sourceOf(first, second), first, second, false);
}

} // namespace Pelgast
