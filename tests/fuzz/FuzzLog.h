// Keeps the process log of the harnesses quiet: rejected input is logged on every single run.
#pragma once

#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <log4cxx/logger.h>

namespace fuzz {

// Printing each rejected input would cost more than parsing it. The message is still formatted
// (that code is under test too), only not written out.
inline void quietLog()
{
    Vorlek::CSingleton<Vorlek::details::CLog>::Instance();
    // The log writes with forcedLog (no level test), so take its appenders away.
    log4cxx::Logger::getLogger("eventdash")->removeAllAppenders();
}

} // namespace fuzz
