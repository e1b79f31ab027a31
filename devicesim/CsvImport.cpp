// CSV event import: a small RFC 4180 line reader and the checks of each field.
#include "CsvImport.h"

#include "TimeText.h"

#include <fstream>

#include <sys/stat.h>
#include <ostream>

namespace devicesim {

// Turns CSV text into events and hands them to the store. importCsvFile reads line by line,
// parseEventLine classifies each line and fills an Event, and it relies on isValidUtf8 for the
// encoding and splitCsvLine for the quoting. Lines are cut at the newline before quotes are looked
// at, so a quoted field cannot span lines. A bad line is reported and skipped, while the good
// events gather in memory and go to the store in one call after the last line.
bool splitCsvLine(const std::string& line, std::vector<std::string>& fields, std::string* reason)
{
    fields.clear();
    std::string field;
    size_t i = 0;
    const size_t n = line.size();
    // Each pass reads one field and stops at a comma or the end. A trailing comma leads to one
    // more pass at the end of the line, so "a," gives "a" and an empty field.
    for (;;) {
        field.clear();
        if (i < n && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == '"') {
                    // A doubled quote stands for one quote character: "a""b" in the file becomes
                    // a"b. It must be tested before the closing quote, or the field would end at
                    // its first half.
                    if (i + 1 < n && line[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field.push_back(line[i++]);
            }
            if (!closed) {
                if (reason)
                    *reason = "unterminated quoted field";
                return false;
            }
            // Only a comma or the end may follow the closing quote; even a space there is refused.
            if (i < n && line[i] != ',') {
                if (reason)
                    *reason = "text after a quoted field";
                return false;
            }
        } else {
            while (i < n && line[i] != ',') {
                if (line[i] == '"') {
                    if (reason)
                        *reason = "quote inside an unquoted field";
                    return false;
                }
                field.push_back(line[i++]);
            }
        }
        fields.push_back(field);
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

bool isValidUtf8(const std::string& s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else
            return false;
        // A character cut off by the end of the text is refused here, before the loop below reads
        // its continuation bytes.
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3, then 3 * 64 + 0x29 gives
            // 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not text.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

namespace {

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Reads the bytes as unsigned, because a signed char would make the bytes of multi-byte UTF-8
// negative and so less than 0x20.
bool hasControl(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

// The checks run in order and the first failure gives the reason; `event` is written only after
// all of them passed.
CsvLineKind parseEventLine(const std::string& rawLine, bool firstLine, Event& event,
                           std::string* reason)
{
    // getline removes only the newline, so a file with CRLF line ends leaves a carriage return
    // here.
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (firstLine && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3); // byte order mark of spreadsheet exports
    if (trimmed(line).empty())
        return CsvLineKind::Blank;
    if (!isValidUtf8(line)) {
        if (reason)
            *reason = "not valid UTF-8";
        return CsvLineKind::Bad;
    }
    std::vector<std::string> f;
    if (!splitCsvLine(line, f, reason))
        return CsvLineKind::Bad;
    // A first line that does not match falls through and is parsed as an event, so a file without
    // a header loses nothing.
    if (firstLine && f.size() == 4 && trimmed(f[0]) == "time" && trimmed(f[1]) == "taskID")
        return CsvLineKind::Header;
    if (f.size() != 4) {
        if (reason)
            *reason = "expected 4 fields, found " + std::to_string(f.size());
        return CsvLineKind::Bad;
    }
    const auto t = parseTimeText(trimmed(f[0]));
    if (!t) {
        if (reason)
            *reason = "invalid time text \"" + f[0] + "\"";
        return CsvLineKind::Bad;
    }
    const std::string taskId = trimmed(f[1]);
    const std::string eventType = trimmed(f[3]);
    if (taskId.empty()) {
        if (reason)
            *reason = "empty taskID";
        return CsvLineKind::Bad;
    }
    if (eventType.empty()) {
        if (reason)
            *reason = "empty eventType";
        return CsvLineKind::Bad;
    }
    if (hasControl(f[1]) || hasControl(f[2]) || hasControl(f[3])) {
        if (reason)
            *reason = "control character in a field";
        return CsvLineKind::Bad;
    }
    event.time = *t;
    event.taskId = taskId;
    // The name is kept as written, spaces included, and may be empty, unlike the ID and the type.
    event.taskName = f[2];
    event.eventType = eventType;
    return CsvLineKind::Event;
}

bool importCsvFile(const std::string& path, EventStore& store, std::ostream& diag,
                   ImportSummary& summary, std::string* error)
{
    struct stat st
    {
    };
    std::ifstream in(path, std::ios::binary);
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    std::vector<Event> events;
    std::string line;
    size_t lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        Event e;
        std::string reason;
        switch (parseEventLine(line, lineNo == 1, e, &reason)) {
        case CsvLineKind::Event:
            events.push_back(std::move(e));
            break;
        case CsvLineKind::Bad:
            ++summary.badLines;
            diag << path << ":" << lineNo << ": " << reason << ", line skipped\n";
            break;
        case CsvLineKind::Header:
        case CsvLineKind::Blank:
            break;
        }
    }
    // The loop ends both at the end of the file and on a failed read; only bad() tells them apart,
    // and a partly read file stores nothing.
    if (in.bad()) {
        if (error)
            *error = "read error in " + path;
        return false;
    }
    if (!store.insert(events, error))
        return false;
    // Set only once the store took the events, while badLines has counted along the way and keeps
    // its value on failure.
    summary.imported = events.size();
    return true;
}

} // namespace devicesim
