// User-facing texts for the client's error pairs (Vorlek::Error::ErrorCode).
#pragma once

#include <QString>
#include <cstdint>

namespace Pelgast {

// Reached as Vorlek::CSingleton<Pelgast::CErrorInfoMgr>::Instance(). Texts are translated in the
// context "Pelgast::CErrorInfoMgr" when asked for (so a language installed later applies).
class CErrorInfoMgr
{
public:
    // A sentence for the pair: the transport (1-<libcurl code>), HTTP (2-<status>), device status
    // (3-<code>) and local (4-<n>) rows of the device protocol; any other pair gets
    // "The request failed (error <first>-<second>)." The zero pair gives an empty text.
    QString GetErrorInfoByCode(int32_t first, int32_t second) const;
    // The same sentence untranslated, for the log: one failure reads alike on screen and there.
    QString GetLogTextByCode(int32_t first, int32_t second) const;
};

} // namespace Pelgast
