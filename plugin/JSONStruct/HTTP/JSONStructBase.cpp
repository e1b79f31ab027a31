// Ignore test, writing primitives and tolerant item conversions of the message structures.
#include "JSONStruct/HTTP/JSONStructBase.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace protocol {

// Names are compared with exact case, unlike findItem. With ignoreItems holding only "id", mode 0
// drops "id" and mode 1 writes nothing but "id". With an empty list mode 0 writes every field,
// mode 1 no named one.
bool SerializationIgnoreItemFeatures::isItemIgnored(const char* item) const
{
    if (item == nullptr || *item == '\0')
        return false;
    bool found = false;
    for (const std::string& entry : ignoreItems) {
        // Byte-wise over the whole entry, so an entry with an embedded NUL never matches.
        if (entry.size() == std::strlen(item) && entry.compare(item) == 0) {
            found = true;
            break;
        }
    }
    switch (ignoreMode) {
    case 0:
        return found;
    case 1:
        return !found;
    default:
        return false;
    }
}

namespace {

// Adds `item` (non-null) to `parent`; on any failure the item is released, never leaked.
void attach(cJSON* parent, const char* key, cJSON* item)
{
    bool added = false;
    if (parent != nullptr) {
        if (key != nullptr)
            added = cJSON_AddItemToObject(parent, key, item) != 0;
        else
            added = cJSON_AddItemToArray(parent, item) != 0; // no name: appended as is
    }
    if (!added)
        cJSON_Delete(item);
}

} // namespace

void addBool(const SerializationIgnoreItemFeatures& owner, cJSON* parent, const char* key,
             bool value)
{
    if (parent == nullptr || owner.isItemIgnored(key))
        return;
    // If the allocation fails the field is simply missing; the caller is not told and the
    // remaining fields are still written.
    if (cJSON* item = cJSON_CreateBool(value ? 1 : 0))
        attach(parent, key, item);
}

void addNumber(const SerializationIgnoreItemFeatures& owner, cJSON* parent, const char* key,
               double value)
{
    if (parent == nullptr || owner.isItemIgnored(key))
        return;
    if (cJSON* item = cJSON_CreateNumber(value))
        attach(parent, key, item);
}

void addString(const SerializationIgnoreItemFeatures& owner, cJSON* parent, const char* key,
               const char* value)
{
    if (parent == nullptr || owner.isItemIgnored(key))
        return;
    if (cJSON* item = cJSON_CreateString(value != nullptr ? value : ""))
        attach(parent, key, item);
}

void addItem(const SerializationIgnoreItemFeatures& owner, cJSON* parent, const char* key,
             cJSON* item)
{
    if (item == nullptr)
        return;
    // The caller has already built the whole subtree by now, so an ignored key must free it here
    // or it would leak.
    if (parent == nullptr || owner.isItemIgnored(key)) {
        cJSON_Delete(item);
        return;
    }
    attach(parent, key, item);
}

namespace json {

namespace {

// Avoids tolower, whose result depends on the locale and which is undefined for negative char
// values such as UTF-8 bytes.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Locale-independent: only ASCII letters fold, every other byte must be equal.
bool equalsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b))
            return false;
    // At least one string has ended here, so this is true only when both have: "code" against
    // "codes" compares NUL with 's' and fails.
    return *a == *b;
}

} // namespace

// With duplicate names the first wins: {"Code": 1, "code": 2} gives the item 1 for "code".
const cJSON* findItem(const cJSON* node, const char* key)
{
    if (node == nullptr || key == nullptr)
        return nullptr;
    for (const cJSON* child = node->child; child != nullptr; child = child->next)
        if (child->string != nullptr && equalsIgnoringAsciiCase(child->string, key))
            return child;
    return nullptr;
}

std::string itemText(const cJSON* item)
{
    if (item != nullptr && (cJSON_IsString(item) || cJSON_IsRaw(item)) &&
        item->valuestring != nullptr)
        return item->valuestring;
    return std::string();
}

// Examples: 2.9 gives 2, -2.9 gives -2, 3000000000 gives 2147483647, and the text "5" gives 0.
int32_t itemInt(const cJSON* item)
{
    if (item == nullptr)
        return 0;
    if (cJSON_IsTrue(item))
        return 1;
    if (!cJSON_IsNumber(item))
        return 0;
    const double value = item->valuedouble;
    // NaN makes both limit comparisons below false and would reach the cast, which is undefined
    // for it.
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    // Both int32 limits are exact as doubles, so these tests also catch infinities and leave only
    // values the cast can represent.
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

bool itemFlag(const cJSON* item)
{
    return itemInt(item) == 1;
}

} // namespace json

} // namespace protocol
