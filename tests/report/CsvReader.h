// A small RFC 4180 reader for the tests: records of fields, quotes and line breaks inside quotes.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace csvtest {

using Records = std::vector<QStringList>;

// False when a quote is left open or text follows a closing quote.
inline bool parseCsv(const QString& text, Records& records)
{
    records.clear();
    QStringList record;
    QString field;
    bool quoted = false;
    bool afterQuote = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            afterQuote = false;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == '\n') {
            record << field;
            records.push_back(record);
            record.clear();
            field.clear();
            afterQuote = false;
            ++i;
        } else if (c == QLatin1Char('"') && field.isEmpty() && !afterQuote) {
            quoted = true;
        } else if (afterQuote) {
            return false;
        } else {
            field += c;
        }
    }
    if (quoted)
        return false;
    if (!field.isEmpty() || !record.isEmpty()) {
        record << field;
        records.push_back(record);
    }
    return true;
}

// The records of each section: a one-field record after an empty line names it; the head (before
// the first section) is under "".
inline std::map<QString, Records> sections(const Records& records)
{
    std::map<QString, Records> out;
    QString current;
    bool named = true; // the head needs no name
    for (const QStringList& record : records) {
        if (record.size() == 1 && record.front().isEmpty()) {
            named = false;
            continue;
        }
        if (!named) {
            current = record.front();
            named = true;
            continue;
        }
        out[current].push_back(record);
    }
    return out;
}

} // namespace csvtest
