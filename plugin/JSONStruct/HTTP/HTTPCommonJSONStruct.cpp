// Error-code texts and the general answer envelopes of the message library.
#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"

#include "Vorlek/Log.h"

#include <rapidjson/error/error.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <sstream>

// The unit name that operators find in the log, whatever the build's own path looks like.
#define HTTP_COMMON_FILE "JSONStruct\\HTTP\\HTTPCommonJSONStruct"

namespace protocol {

namespace {

int32_t readDecimal(const std::string& piece)
{
    // Stream extraction: blanks skipped, optional sign, digits up to the first other character;
    // no number gives 0 and an out-of-range number the nearest limit (both set failbit).
    std::istringstream in(piece);
    int value = 0;
    in >> value;
    return static_cast<int32_t>(value);
}

// Ignore settings that leave nothing out, for the envelopes' own writing.
const SerializationIgnoreItemFeatures& writeEverything()
{
    static const SerializationIgnoreItemFeatures features;
    return features;
}

} // namespace

Vorlek::Error::ErrorCode Str2ErrorCode(const std::string& code)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (start <= code.size()) {
        std::string::size_type dash = code.find('-', start);
        if (dash == std::string::npos)
            dash = code.size();
        if (dash > start)
            pieces.push_back(code.substr(start, dash - start));
        start = dash + 1;
    }
    if (pieces.size() != 2) {
        VLOG_ERROR_AT(HTTP_COMMON_FILE, "Invalid return code. code: [%s].", code.c_str());
        return Vorlek::Error::ErrorCode();
    }
    return Vorlek::Error::ErrorCode(readDecimal(pieces[0]), readDecimal(pieces[1]));
}

std::string ErrorCode2Str(const Vorlek::Error::ErrorCode& ec)
{
    return std::to_string(ec.first) + "-" + std::to_string(ec.second);
}

bool ReturnData::Parse(const std::string& json)
{
    if (json.empty())
        return false;
    // The end pointer of this call, not cJSON's process-wide error record, names the error
    // position: other threads may parse at the same time.
    const char* parseEnd = nullptr;
    cJSON* root = cJSON_ParseWithOpts(json.c_str(), &parseEnd, 0);
    if (root == nullptr) {
        const char* rest = parseEnd != nullptr ? parseEnd : "";
        VLOG_ERROR_AT(HTTP_COMMON_FILE, "Failed to cJSON_Parse( [%s] ). Error info: [%s].",
                      json.c_str(), rest);
        return false;
    }
    if (const cJSON* item = json::findItem(root, "code"))
        code = Str2ErrorCode(json::itemText(item));
    if (const cJSON* item = json::findItem(root, "msg"))
        msg = json::itemText(item);
    if (const cJSON* item = json::findItem(root, "data"))
        if (data)
            data->fromJSON(item);
    cJSON_Delete(root);
    return true;
}

std::string ReturnData::ToString() const
{
    cJSON* root = cJSON_CreateObject();
    if (root == nullptr)
        return std::string();
    addString(writeEverything(), root, "code", ErrorCode2Str(code).c_str());
    addString(writeEverything(), root, "msg", msg.c_str());
    if (data)
        addItem(writeEverything(), root, "data", data->toJSON());
    std::string text;
    if (char* printed = cJSON_Print(root)) {
        text = printed;
        cJSON_free(printed);
    }
    cJSON_Delete(root);
    return text;
}

namespace {

// First member with exactly this name (names may hold NUL bytes, so compare lengths too).
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* name)
{
    const rapidjson::SizeType length = static_cast<rapidjson::SizeType>(std::strlen(name));
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (it->name.IsString() && it->name.GetStringLength() == length &&
            std::memcmp(it->name.GetString(), name, length) == 0)
            return &it->value;
    return nullptr;
}

std::string stringValue(const rapidjson::Value& value)
{
    if (!value.IsString())
        return std::string();
    return std::string(value.GetString(), value.GetStringLength());
}

} // namespace

bool RJReturnData::parse(const std::string& json)
{
    if (json.empty())
        return false;
    rapidjson::Document document;
    // Iterative parsing: deeply nested input must not exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError()) {
        VLOG_ERROR_AT(HTTP_COMMON_FILE,
                      "Parsing JSON fails.[ParseErrorCode=%d,ErrorOffset=%d,json=%s]",
                      static_cast<int>(document.GetParseError()),
                      static_cast<int>(document.GetErrorOffset()), json.c_str());
        return false;
    }
    if (!document.IsObject())
        return true;
    if (const rapidjson::Value* value = findMember(document, "code"))
        code = Str2ErrorCode(stringValue(*value));
    if (const rapidjson::Value* value = findMember(document, "msg"))
        msg = stringValue(*value);
    if (const rapidjson::Value* value = findMember(document, "data"))
        if (value->IsObject() && data)
            data->fromValue(*value);
    return true;
}

std::string RJReturnData::toString() const
{
    rapidjson::Document document;
    document.SetObject();
    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    const std::string codeText = ErrorCode2Str(code);
    document.AddMember("code",
                       rapidjson::Value(codeText.data(),
                                        static_cast<rapidjson::SizeType>(codeText.size()),
                                        allocator),
                       allocator);
    document.AddMember(
        "msg",
        rapidjson::Value(msg.data(), static_cast<rapidjson::SizeType>(msg.size()), allocator),
        allocator);
    if (data)
        document.AddMember("data", data->toValue(allocator), allocator);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace protocol
