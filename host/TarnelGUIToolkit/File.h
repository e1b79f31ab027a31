// Reads text files (also Qt resources) into one string, e.g. style sheets made of several parts.
#pragma once

#include <QString>
#include <QStringList>

namespace TarnelGUIToolkit {

class CFile
{
public:
    // The UTF-8 texts of `files` inside `folder`, in order, joined with a newline; files that
    // cannot be read are skipped (and logged). Empty when nothing could be read. Names that are
    // absolute or climb out of the folder ("..") are refused.
    static QString ReadAll(const QStringList& files, const QString& folder);
};

} // namespace TarnelGUIToolkit
