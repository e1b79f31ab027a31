// User-facing texts for the client's error pairs (Vorlek::Error::ErrorCode).
#include "Pelgast/ErrorInfoMgr.h"

#include <QCoreApplication>

namespace Pelgast {

namespace {

const char kContext[] = "Pelgast::CErrorInfoMgr";

struct Row
{
    int32_t first;
    int32_t second; // 0: any second number of that first one
    const char* text;
};

// Source texts are readable English; the language files translate them in kContext.
const Row kRows[] = {
    // 1: transport (libcurl codes)
    {1, 6, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device address cannot be resolved.")},
    {1, 7, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device cannot be reached.")},
    {1, 28, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device did not answer in time.")},
    {1, 35,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The secure connection to the device could not be set up.")},
    {1, 51,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's certificate cannot be trusted.")},
    {1, 58,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The secure connection to the device could not be set up.")},
    {1, 60,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's certificate cannot be trusted.")},
    {1, 77,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The certificate file for the device cannot be read.")},
    {1, 52,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device closed the connection without an answer.")},
    {1, 55,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The connection to the device was broken.")},
    {1, 56,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The connection to the device was broken.")},
    {1, 63, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's answer is too large.")},
    {1, 0,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device cannot be reached (network error %1-%2).")},
    // 2: HTTP status without a device status body
    {2, 400,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device refused the request as invalid.")},
    {2, 401, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The user name or password is wrong.")},
    {2, 403,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The user is not allowed to make this request.")},
    {2, 404,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device does not support this request.")},
    {2, 405,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device does not support this request.")},
    {2, 501,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device does not support this request.")},
    {2, 408, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device did not answer in time.")},
    {2, 504, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device did not answer in time.")},
    {2, 413,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The request is too large for the device.")},
    {2, 500, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device reported an internal error.")},
    {2, 502,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device is busy or unavailable. Try again later.")},
    {2, 503,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device is busy or unavailable. Try again later.")},
    {2, 0,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device refused the request (HTTP status %2).")},
    // 3: device status body (statusCode, or the device's own errorCode)
    {3, 2, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device is busy. Try again later.")},
    {3, 3, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device reported an internal error.")},
    {3, 4,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr",
                       "The device refused the request: a parameter is not valid.")},
    {3, 5, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device could not read the request.")},
    {3, 6, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device could not read the request.")},
    {3, 7, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device must be restarted first.")},
    {3, 0,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device refused the request (error %1-%2).")},
    // 4: refused locally, nothing was sent (or the answer was dropped)
    {4, 1, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device is not in the device list.")},
    {4, 2,
     QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The request is not valid and was not sent.")},
    {4, 3, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's answer is too large.")},
    {4, 4, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device is offline.")},
    {4, 5, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The device's answer cannot be read.")},
    {4, 6, QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The request was cancelled.")},
};

const char kGeneric[] =
    QT_TRANSLATE_NOOP("Pelgast::CErrorInfoMgr", "The request failed (error %1-%2).");

QString fill(const char* source, int32_t first, int32_t second)
{
    QString text = QCoreApplication::translate(kContext, source);
    if (text.contains(QLatin1String("%1")))
        text = text.arg(first);
    if (text.contains(QLatin1String("%2")))
        text = text.arg(second);
    return text;
}

} // namespace

QString CErrorInfoMgr::GetErrorInfoByCode(int32_t first, int32_t second) const
{
    if (first == 0 && second == 0)
        return QString();
    const Row* fallback = nullptr;
    for (const Row& row : kRows) {
        if (row.first != first)
            continue;
        if (row.second == second && second != 0)
            return fill(row.text, first, second);
        if (row.second == 0)
            fallback = &row;
    }
    return fill(fallback ? fallback->text : kGeneric, first, second);
}

} // namespace Pelgast
