// The client's process-wide log, written through Apache log4cxx (rolling file + stderr).
#pragma once

#include "Vorlek/Singleton.h"
#include "Vorlek/StringUtil.h"

#include <log4cxx/spi/location/locationinfo.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlek::details {

struct LogEntry
{
    std::string level; // "ERROR", "WARN", "INFO", "DEBUG"
    std::string first;
    std::string message;
    std::string file;
    std::string shortFile;
    std::string function;
    int line = 0;
};

class CLog
{
public:
    CLog();
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // `first` is an optional prefix (a subsystem or device name); the callers of this codebase
    // pass the empty text. Safe to call from any thread.
    void Error(const std::string& first, const std::string& message,
               const log4cxx::spi::LocationInfo& location);
    void Warn(const std::string& first, const std::string& message,
              const log4cxx::spi::LocationInfo& location);
    void Info(const std::string& first, const std::string& message,
              const log4cxx::spi::LocationInfo& location);
    void Debug(const std::string& first, const std::string& message,
               const log4cxx::spi::LocationInfo& location);

    // Adds the rolling file appender (5 files of 5 MiB). Creates the folder when needed.
    // Returns false when the file cannot be opened; stderr logging goes on.
    static bool configureFile(const std::string& logFilePath);

    // Warnings and errors also go to stderr unless switched off: a command-line run (a report, a
    // device command) says its one line itself, and its log lines go to the file only.
    static void setConsole(bool on);

    // In-process observers of every entry (tests); see LogCapture.h.
    using Sink = std::function<void(const LogEntry&)>;
    int addSink(Sink sink);
    void removeSink(int id);

private:
    void write(const char* level, const std::string& first, const std::string& message,
               const log4cxx::spi::LocationInfo& location);

    std::mutex m_sinkMutex;
    std::vector<std::pair<int, Sink>> m_sinks;
    int m_nextSinkId = 1;
};

// The part of a source path after the last '/' or '\'.
constexpr const char* shortFileName(const char* path)
{
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            last = p + 1;
    return last;
}

// A source path as the log names it: relative to the source root. The build maps the root away
// (-fmacro-prefix-map); a compiler run from the build folder on relative paths (ccache with a base
// folder) gives "../plugin/...", whose leading "../" and "./" steps are dropped here.
constexpr const char* sourcePath(const char* path)
{
    for (;;) {
        if (path[0] == '.' && path[1] == '/')
            path += 2;
        else if (path[0] == '.' && path[1] == '.' && path[2] == '/')
            path += 3;
        else
            return path;
    }
}

} // namespace Vorlek::details

#define VORLEK_LOCATION                                                                            \
    ::log4cxx::spi::LocationInfo(::Vorlek::details::sourcePath(__FILE__),                          \
                                 ::Vorlek::details::shortFileName(__FILE__), __PRETTY_FUNCTION__,  \
                                 __LINE__)
#define VORLEK_LOCATION_FILE(fileText)                                                             \
    ::log4cxx::spi::LocationInfo(::Vorlek::details::sourcePath(fileText),                          \
                                 ::Vorlek::details::shortFileName(fileText), __PRETTY_FUNCTION__,  \
                                 __LINE__)

// A location with a given file text and function text (for entries whose location is part of
// the log format that operators grep for).
#define VORLEK_LOCATION_FN(fileText, functionText)                                                 \
    ::log4cxx::spi::LocationInfo(::Vorlek::details::sourcePath(fileText),                          \
                                 ::Vorlek::details::shortFileName(fileText), functionText,         \
                                 __LINE__)

#define VORLEK_LOG_(op, loc, ...)                                                                  \
    ::Vorlek::CSingleton<::Vorlek::details::CLog>::Instance().op(                                  \
        std::string(), ::Vorlek::StringUtil::FormatString(__VA_ARGS__), loc)

#define VLOG_ERROR(...) VORLEK_LOG_(Error, VORLEK_LOCATION, __VA_ARGS__)
#define VLOG_WARN(...) VORLEK_LOG_(Warn, VORLEK_LOCATION, __VA_ARGS__)
#define VLOG_INFO(...) VORLEK_LOG_(Info, VORLEK_LOCATION, __VA_ARGS__)
#define VLOG_DEBUG(...) VORLEK_LOG_(Debug, VORLEK_LOCATION, __VA_ARGS__)
#define VLOG_ERROR_AT(fileText, ...) VORLEK_LOG_(Error, VORLEK_LOCATION_FILE(fileText), __VA_ARGS__)
#define VLOG_WARN_AT(fileText, ...) VORLEK_LOG_(Warn, VORLEK_LOCATION_FILE(fileText), __VA_ARGS__)
#define VLOG_INFO_AT(fileText, ...) VORLEK_LOG_(Info, VORLEK_LOCATION_FILE(fileText), __VA_ARGS__)

// A precondition that must hold: when it does not, log where and run `action` (e.g. return false)
// instead of going on in an impossible state.
#define VORLEK_CHECK(cond, action)                                                                 \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            VLOG_ERROR("check failed: %s", #cond);                                                 \
            action;                                                                                \
        }                                                                                          \
    } while (0)
