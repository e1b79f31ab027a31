// Conversions between the local 8-bit code page and UTF-8, through the locale's codec.
#include "Vorlek/Encoding.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

namespace Vorlek {

std::string LocalToUTF8(const std::string& text)
{
    QTextCodec* codec = QTextCodec::codecForLocale();
    if (!codec || codec->mibEnum() == 106 /* UTF-8 */)
        return text;
    const QString unicode = codec->toUnicode(text.data(), static_cast<int>(text.size()));
    return unicode.toUtf8().toStdString();
}

std::string UTF8ToLocal(const std::string& text)
{
    QTextCodec* codec = QTextCodec::codecForLocale();
    if (!codec || codec->mibEnum() == 106)
        return text;
    return codec->fromUnicode(QString::fromUtf8(text.data(), static_cast<int>(text.size())))
        .toStdString();
}

} // namespace Vorlek
