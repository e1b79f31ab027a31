// Framework of the pass-through message structures: interfaces, ignore settings, field visitors.
#pragma once

#include <cjson/cJSON.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace protocol {

// Root of every message structure: fills itself from a cJSON node and builds one from itself.
// Deleting through this type is not allowed (no virtual destructor here); own structures by their
// concrete type or through IInboundData / IReturnData.
class IJSONStruct
{
public:
    // Fills the structure from the node's direct children; a null node does nothing.
    virtual void fromJSON(const cJSON* node) = 0;
    // A new object node owned by the caller (cJSON_Delete); null only when it cannot be allocated.
    virtual cJSON* toJSON() const = 0;

    // Whether a read has found this key (as the structure writes it) at some time.
    bool isParsed(const std::string& key) const { return parsedItems.count(key) != 0; }

    // Keys found by every read so far; reads only add to it.
    std::unordered_set<std::string> parsedItems;

protected:
    IJSONStruct() = default;
    IJSONStruct(const IJSONStruct&) = default;
    IJSONStruct& operator=(const IJSONStruct&) = default;
    ~IJSONStruct() = default;
};

// Which keys writing leaves out (mode 0: the listed ones; mode 1: all but the listed ones; any
// other mode: none). Plain data set by the owner; reading ignores it.
struct SerializationIgnoreItemFeatures
{
    uint32_t ignoreMode = 0;
    std::vector<std::string> ignoreItems;

    // A null or empty item is never ignored, so array elements (no name) are always written.
    bool isItemIgnored(const char* item) const;
};

// Base of every request structure.
class IInboundData : public IJSONStruct, public virtual SerializationIgnoreItemFeatures
{
public:
    void fromJSON(const cJSON* node) override = 0;
    cJSON* toJSON() const override = 0;
    // The fixed key under which the request travels, e.g. "isapiPassThroughReq".
    virtual const char* rootName() const = 0;
    virtual ~IInboundData() = default;
    virtual bool inboundCheck() const { return true; }

protected:
    IInboundData() = default;
    IInboundData(const IInboundData&) = default;
    IInboundData& operator=(const IInboundData&) = default;
};

// Base of every answer structure; a top-level answer travels inside an envelope structure.
class IReturnData : public IJSONStruct, public virtual SerializationIgnoreItemFeatures
{
public:
    void fromJSON(const cJSON* node) override = 0;
    cJSON* toJSON() const override = 0;
    virtual ~IReturnData() = default;

protected:
    IReturnData() = default;
    IReturnData(const IReturnData&) = default;
    IReturnData& operator=(const IReturnData&) = default;
};

// The four writing primitives: add under a copy of `key` unless the owner's settings ignore it.
// A null key adds the node without a name. addItem always takes ownership of `item` (deleted
// when not added). A null parent adds nothing.
void addBool(const SerializationIgnoreItemFeatures& owner, cJSON* parent, const char* key,
             bool value);
void addNumber(const SerializationIgnoreItemFeatures& owner, cJSON* parent, const char* key,
               double value);
void addString(const SerializationIgnoreItemFeatures& owner, cJSON* parent, const char* key,
               const char* value);
void addItem(const SerializationIgnoreItemFeatures& owner, cJSON* parent, const char* key,
             cJSON* item);

// Reading helpers shared by the structures and the envelopes. None of them fails.
namespace json {
// First direct child whose name equals `key` ignoring ASCII letter case; nameless children
// never match. Null for a null node or key.
const cJSON* findItem(const cJSON* node, const char* key);
// The item's text; empty for an item that carries none (or null).
std::string itemText(const cJSON* item);
// Integer view: a number truncated toward zero and clamped to int32 (NaN gives 0); true gives 1;
// anything else 0. Computed from the double so that large values clamp instead of wrapping.
int32_t itemInt(const cJSON* item);
// A flag is true exactly when the integer view is 1.
bool itemFlag(const cJSON* item);
} // namespace json

namespace detail {

// Writes each visited field into `object` under the owner's ignore settings.
class FieldWriter
{
public:
    FieldWriter(const SerializationIgnoreItemFeatures& owner, cJSON* object)
        : m_owner(owner), m_object(object)
    {
    }

    void str(const char* key, const std::string& value)
    {
        addString(m_owner, m_object, key, value.c_str()); // text up to the first NUL
    }
    void i32(const char* key, int32_t value)
    {
        addNumber(m_owner, m_object, key, static_cast<double>(value));
    }
    void flag(const char* key, bool value) { addBool(m_owner, m_object, key, value); }
    template <class T> void obj(const char* key, const T& value)
    {
        addItem(m_owner, m_object, key, value.toJSON());
    }
    template <class T> void list(const char* key, const std::vector<T>& values)
    {
        cJSON* array = cJSON_CreateArray();
        if (!array)
            return;
        for (const T& element : values)
            if (cJSON* item = element.toJSON())
                cJSON_AddItemToArray(array, item);
        addItem(m_owner, m_object, key, array);
    }

private:
    const SerializationIgnoreItemFeatures& m_owner;
    cJSON* m_object;
};

// Reads each visited field from the node's children; found keys go into `parsed`.
class FieldReader
{
public:
    FieldReader(const cJSON* node, std::unordered_set<std::string>& parsed)
        : m_node(node), m_parsed(parsed)
    {
    }

    void str(const char* key, std::string& value)
    {
        if (const cJSON* item = found(key))
            value = json::itemText(item);
    }
    void i32(const char* key, int32_t& value)
    {
        if (const cJSON* item = found(key))
            value = json::itemInt(item);
    }
    void flag(const char* key, bool& value)
    {
        if (const cJSON* item = found(key))
            value = json::itemFlag(item);
    }
    template <class T> void obj(const char* key, T& value)
    {
        if (const cJSON* item = found(key))
            value.fromJSON(item);
    }
    // Emptied whether or not the key is there; every child of the item (array elements or
    // object members alike) becomes one fresh element.
    template <class T> void list(const char* key, std::vector<T>& values)
    {
        values.clear();
        const cJSON* item = found(key);
        if (!item)
            return;
        for (const cJSON* child = item->child; child; child = child->next) {
            T element;
            element.fromJSON(child);
            values.push_back(element);
        }
    }

private:
    const cJSON* found(const char* key)
    {
        const cJSON* item = json::findItem(m_node, key);
        if (item)
            m_parsed.insert(key);
        return item;
    }

    const cJSON* m_node;
    std::unordered_set<std::string>& m_parsed;
};

} // namespace detail

// Generic fromJSON/toJSON for a structure that lists its fields once, in write order:
//     template <class Self, class V> static void fields(Self& self, V& v)
//     { v.str("requestUrl", self.requestUrl); v.i32("recvTimeOut", self.recvTimeOut); ... }
// V offers str, i32, flag, obj (nested structure) and list (vector of structures).
template <class Derived, class Base> class JSONFields : public Base
{
public:
    void fromJSON(const cJSON* node) override
    {
        if (!node)
            return;
        detail::FieldReader reader(node, this->parsedItems);
        Derived::fields(static_cast<Derived&>(*this), reader);
    }
    cJSON* toJSON() const override
    {
        cJSON* object = cJSON_CreateObject();
        if (!object)
            return nullptr;
        detail::FieldWriter writer(*this, object);
        Derived::fields(static_cast<const Derived&>(*this), writer);
        return object;
    }
};

// A request structure; Derived names its root key in `static constexpr const char* kRootName`.
template <class Derived> class InboundStruct : public JSONFields<Derived, IInboundData>
{
public:
    const char* rootName() const override { return Derived::kRootName; }
};

// An answer structure.
template <class Derived> using ReturnStruct = JSONFields<Derived, IReturnData>;

} // namespace protocol
