// The client's process-wide log, written through Apache log4cxx (rolling file + stderr).
#include "Vorlek/Log.h"

#include <log4cxx/consoleappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/rolling/rollingfileappender.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace Vorlek::details {

namespace {

// Owns one named log4cxx logger and passes entries both to its appenders and to in-process sinks.
// The constructor gives the logger a stderr appender, configureFile() later adds or replaces the
// file appender, and setConsole() moves the stderr threshold. Error(), Warn(), Info() and Debug()
// funnel into write(), which logs first and then hands the sinks a LogEntry. m_sinkMutex guards
// the sink list and is also held while the sinks run.
const char* const kLoggerName = "eventdash";

log4cxx::LoggerPtr logger()
{
    return log4cxx::Logger::getLogger(kLoggerName);
}

// Creates each missing level of `path` in turn, since mkdir makes one level only: "/a/b" gives
// "/a", then "/a/b". Starting at 1 keeps a leading '/' from yielding an empty part.
bool makeFolders(const std::string& path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string part = path.substr(0, pos);
        // EEXIST is no failure: on most runs the upper folders are already there.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

CLog::CLog()
{
    log4cxx::LoggerPtr log = logger();
    // Without this, entries would also reach the appenders of the root logger.
    log->setAdditivity(false);
    log->setLevel(log4cxx::Level::getDebug());
    auto layout = std::make_shared<log4cxx::PatternLayout>(
        LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss.SSS} %-5p %m (%F:%L)%n"));
    auto console = std::make_shared<log4cxx::ConsoleAppender>(
        layout, log4cxx::ConsoleAppender::getSystemErr());
    console->setName(LOG4CXX_STR("console"));
    // This threshold belongs to the appender, so the file can still take INFO and DEBUG.
    console->setThreshold(log4cxx::Level::getWarn());
    log4cxx::helpers::Pool pool;
    console->activateOptions(pool);
    log->addAppender(console);
}

CLog::~CLog() = default;

void CLog::setConsole(bool on)
{
    // Runs the constructor if nothing has logged yet; otherwise there would be no "console"
    // appender to find.
    CSingleton<CLog>::Instance();
    const log4cxx::AppenderPtr console = logger()->getAppender(LOG4CXX_STR("console"));
    if (auto appender = std::dynamic_pointer_cast<log4cxx::ConsoleAppender>(console))
        appender->setThreshold(on ? log4cxx::Level::getWarn() : log4cxx::Level::getOff());
}

bool CLog::configureFile(const std::string& logFilePath)
{
    CSingleton<CLog>::Instance(); // the logger and its stderr appender exist first
    const size_t slash = logFilePath.rfind('/');
    // A bare name, or a file directly under "/" (slash at 0), has no folder to create.
    if (slash != std::string::npos && slash > 0 && !makeFolders(logFilePath.substr(0, slash)))
        return false;
    // Probe that the file can be written before log4cxx takes it (it only reports on stderr).
    if (FILE* probe = std::fopen(logFilePath.c_str(), "a")) {
        std::fclose(probe);
        ::chmod(logFilePath.c_str(), 0600);
    } else {
        // Both failure returns come before removeAppender(), so a file configured earlier stays in
        // use.
        return false;
    }
    log4cxx::LoggerPtr log = logger();
    // Appenders are found by name; removing the old one lets a second call switch files instead of
    // writing to both.
    log->removeAppender(LOG4CXX_STR("file"));
    auto layout = std::make_shared<log4cxx::PatternLayout>(
        LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss.SSS} %-5p [%t] %m (%F:%L, %M)%n"));
    auto file = std::make_shared<log4cxx::rolling::RollingFileAppender>();
    file->setName(LOG4CXX_STR("file"));
    file->setLayout(layout);
    file->setFile(logFilePath);
    file->setAppend(true);
    file->setMaxFileSize(LOG4CXX_STR("5MB"));
    // Four backups plus the active file make the five files.
    file->setMaxBackupIndex(4);
    log4cxx::helpers::Pool pool;
    // The appender opens its file here, so every option must be set before this call.
    file->activateOptions(pool);
    log->addAppender(file);
    return true;
}

void CLog::write(const char* level, const std::string& first, const std::string& message,
                 const log4cxx::spi::LocationInfo& location)
{
    // With `first` "dev" and message "lost" the log gets "dev: lost"; the sinks receive the two
    // parts separately.
    const std::string text = first.empty() ? message : first + ": " + message;
    log4cxx::LevelPtr lv;
    switch (level[0]) {
    case 'E':
        lv = log4cxx::Level::getError();
        break;
    case 'W':
        lv = log4cxx::Level::getWarn();
        break;
    case 'I':
        lv = log4cxx::Level::getInfo();
        break;
    default:
        lv = log4cxx::Level::getDebug();
        break;
    }
    // forcedLog() skips the logger's own level check; the appenders' thresholds still apply.
    logger()->forcedLog(lv, text, location);

    // Held until the last sink returns. The mutex is not recursive, so a sink must not log, add a
    // sink or remove one.
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    if (m_sinks.empty())
        return;
    LogEntry entry;
    entry.level = level;
    entry.first = first;
    entry.message = message;
    entry.file = location.getFileName() ? location.getFileName() : "";
    entry.shortFile = location.getShortFileName() ? location.getShortFileName() : "";
    const std::string cls = location.getClassName();
    entry.function = cls.empty() ? location.getMethodName() : cls + "::" + location.getMethodName();
    entry.line = location.getLineNumber();
    for (const auto& sink : m_sinks)
        sink.second(entry);
}

void CLog::Error(const std::string& first, const std::string& message,
                 const log4cxx::spi::LocationInfo& location)
{
    write("ERROR", first, message, location);
}

void CLog::Warn(const std::string& first, const std::string& message,
                const log4cxx::spi::LocationInfo& location)
{
    write("WARN", first, message, location);
}

void CLog::Info(const std::string& first, const std::string& message,
                const log4cxx::spi::LocationInfo& location)
{
    write("INFO", first, message, location);
}

void CLog::Debug(const std::string& first, const std::string& message,
                 const log4cxx::spi::LocationInfo& location)
{
    write("DEBUG", first, message, location);
}

int CLog::addSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    // Ids count up and are not reused, so an old id cannot remove a newer sink.
    const int id = m_nextSinkId++;
    m_sinks.emplace_back(id, std::move(sink));
    return id;
}

void CLog::removeSink(int id)
{
    // Waits for a delivery in progress, so once this returns the removed sink is not called again.
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first == id) {
            m_sinks.erase(it);
            return;
        }
    }
}

} // namespace Vorlek::details
