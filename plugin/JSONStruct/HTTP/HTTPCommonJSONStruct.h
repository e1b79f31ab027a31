// Pass-through message structures exchanged with the communication layer, error-code texts and
// the general answer envelopes (cJSON and RapidJSON).
#pragma once

#include "JSONStruct/HTTP/JSONStructBase.h"

#include "Vorlek/Error.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace protocol {

// ---------------------------------------------------------------------------------------------
// Error-code text: the two decimal numbers joined by '-'.

// Exactly two non-empty pieces between '-' are read as decimal ints (stream extraction: leading
// blanks, optional sign, digits; no number gives 0; out of range gives the nearest limit).
// Anything else logs "Invalid return code. code: [...]." and gives the zero pair.
Vorlek::Error::ErrorCode Str2ErrorCode(const std::string& code);
// "first-second"; a negative number keeps its own minus sign.
std::string ErrorCode2Str(const Vorlek::Error::ErrorCode& ec);

// ---------------------------------------------------------------------------------------------
// General answer envelopes {"code": "<first>-<second>", "msg": "...", "data": {...}}.

struct ReturnData
{
    Vorlek::Error::ErrorCode code;
    std::string msg;
    std::shared_ptr<IJSONStruct> data; // payload, shared with the caller who keeps its type

    // Pass a shared_ptr made for the concrete structure, such as one from std::make_shared, and
    // let it convert. IJSONStruct has a protected, non-virtual destructor, so the payload is
    // destroyed by the deleter captured with the concrete type; building the shared_ptr from a
    // plain IJSONStruct pointer does not compile.
    explicit ReturnData(std::shared_ptr<IJSONStruct> payload = nullptr) : data(std::move(payload))
    {
    }

    // False (members unchanged) on empty text or text that cJSON rejects (logged).
    bool Parse(const std::string& json);
    // Formatted cJSON text; empty only when the tree cannot be built.
    std::string ToString() const;
};

// RapidJSON counterpart of IJSONStruct, for payloads of RJReturnData.
class IRJStruct
{
public:
    // Counterpart of fromJSON. Text in the value normally lives in its document's memory, so an
    // implementation copies what it wants to keep instead of holding references into it.
    virtual void fromValue(const rapidjson::Value& value) = 0;
    // Memory for strings and members of the result must come from this allocator. A RapidJSON
    // value does not own that memory, so the result is usable only while the allocator lives.
    virtual rapidjson::Value toValue(rapidjson::Document::AllocatorType& allocator) const = 0;

protected:
    IRJStruct() = default;
    IRJStruct(const IRJStruct&) = default;
    IRJStruct& operator=(const IRJStruct&) = default;
    // Protected and non-virtual, as in IJSONStruct: destroy an implementation through its concrete
    // type or through a shared_ptr created from that type.
    ~IRJStruct() = default;
};

// Accepts IRJStruct payloads only. The message structures below derive from IJSONStruct, so they
// fit ReturnData and not this envelope.
struct RJReturnData
{
    Vorlek::Error::ErrorCode code;
    std::string msg;
    std::shared_ptr<IRJStruct> data;

    explicit RJReturnData(std::shared_ptr<IRJStruct> payload = nullptr) : data(std::move(payload))
    {
    }

    // False on empty text or a RapidJSON parse error (logged); members unchanged then.
    bool parse(const std::string& json);
    // Compact text.
    std::string toString() const;
};

// ---------------------------------------------------------------------------------------------
// Each structure: members named after their keys with their defaults, then `fields`, which
// lists kind, key and write order once; reading and writing follow from it (JSONStructBase.h).

// ISAPI pass-through: one ISAPI request line (+ body) to a device, the device's answer back.
struct IsapiPassThroughReq : public InboundStruct<IsapiPassThroughReq>
{
    // Handed out by rootName(). toJSON() does not write it: the object it builds holds the bare
    // fields, and placing that object under this key is left to the caller.
    static constexpr const char* kRootName = "isapiPassThroughReq";

    std::string operateType;
    std::string requestUrl; // "METHOD /path?query\r\n"
    std::string inBuffer;   // request body
    // The default survives only while the key is absent. A key that is present without text, such
    // as {"inBufferEncoding": null}, replaces "raw" with an empty string, because itemText gives
    // empty text for it.
    std::string inBufferEncoding = "raw";
    std::string outBufferEncoding = "raw";
    std::string picBuffer;
    std::string jsonBuffer;
    // Kept when the key is absent. A number in quotes is not converted: {"recvTimeOut": "5000"}
    // gives 0 and not 5000 or the default, since itemInt accepts numbers and true only.
    int32_t recvTimeOut = 15000;
    int32_t numOfMultiPart = 0;
    // Read through itemFlag, so true, 1 and 1.5 (truncated to 1) set it, while 2 or the text
    // "true" clear it.
    bool forceEncrypt = false;
    std::string FileName;
    std::string FilePath;
    std::string contentType;

    IsapiPassThroughReq() = default;
    // The member defaults are in place before this body runs, so keys missing from the node keep
    // them, and a null node leaves a default structure.
    explicit IsapiPassThroughReq(const cJSON* node) { fromJSON(node); }

    // The write order differs from the declaration order on purpose: it is the wire order.
    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("requestUrl", s.requestUrl);
        // Reading matches names without regard to ASCII case, so "filename" fills this member too,
        // yet isParsed() must be asked for "FileName" as spelled here. The ignore list is compared
        // with this exact spelling as well.
        v.str("FileName", s.FileName);
        v.str("FilePath", s.FilePath);
        v.str("inBuffer", s.inBuffer);
        v.str("picBuffer", s.picBuffer);
        v.str("jsonBuffer", s.jsonBuffer);
        v.str("inBufferEncoding", s.inBufferEncoding);
        v.str("outBufferEncoding", s.outBufferEncoding);
        v.i32("recvTimeOut", s.recvTimeOut);
        v.i32("numOfMultiPart", s.numOfMultiPart);
        v.flag("forceEncrypt", s.forceEncrypt);
        v.str("operateType", s.operateType);
        v.str("contentType", s.contentType);
    }
};

// Carries no root key of its own, as answers have no rootName(); IsapiPassThroughRspData supplies
// the key above it.
struct IsapiPassThroughRsp : public ReturnStruct<IsapiPassThroughRsp>
{
    std::string outBuffer; // the device's answer body
    std::string statusBuffer;

    IsapiPassThroughRsp() = default;
    explicit IsapiPassThroughRsp(const cJSON* node) { fromJSON(node); }

    // One template serves both directions: fromJSON passes a mutable Self with a FieldReader,
    // toJSON a const Self with a FieldWriter. A new member that is not listed here compiles but is
    // silently neither read nor written.
    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("outBuffer", s.outBuffer);
        v.str("statusBuffer", s.statusBuffer);
    }
};

// Adds the named level around the answer, so toJSON() gives {"isapiPassThroughRsp": {"outBuffer":
// "...", "statusBuffer": "..."}}. As an IJSONStruct it can serve as the payload of ReturnData.
struct IsapiPassThroughRspData : public ReturnStruct<IsapiPassThroughRspData>
{
    // Has its own ignore settings and its own parsedItems. To leave out "outBuffer", or to ask
    // whether it was read, use this member; the outer structure only knows the key
    // "isapiPassThroughRsp".
    IsapiPassThroughRsp isapiPassThroughRsp;

    IsapiPassThroughRspData() = default;
    explicit IsapiPassThroughRspData(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        // When the key is missing the nested structure stays as it was. When it is found, the
        // nested fromJSON applies the same rule to each of its own fields.
        v.obj("isapiPassThroughRsp", s.isapiPassThroughRsp);
    }
};

// netsdk pass-through.
struct NetsdkPassThroughReq : public InboundStruct<NetsdkPassThroughReq>
{
    static constexpr const char* kRootName = "netsdkPassThroughReq";

    std::string func;
    int32_t command = 0;
    int32_t resourceNo = 0;
    int32_t count = 0;
    // Clamped to int32 on reading, so 3000000000 becomes 2147483647. Negative values pass
    // unchanged, so check the range before using it as a buffer size.
    int32_t outBufferLen = 0;
    // Written only up to the first NUL byte, so binary content needs a text encoding first. The
    // encoding member beside it is carried along as plain text; reading and writing never convert
    // the buffer by it.
    std::string condBuffer;
    std::string condBufferEncoding = "raw";
    std::string inBuffer;
    std::string inBufferEncoding = "raw";

    NetsdkPassThroughReq() = default;
    explicit NetsdkPassThroughReq(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("func", s.func);
        v.i32("command", s.command);
        v.i32("resourceNo", s.resourceNo);
        v.i32("count", s.count);
        v.i32("outBufferLen", s.outBufferLen);
        v.str("condBuffer", s.condBuffer);
        v.str("condBufferEncoding", s.condBufferEncoding);
        v.str("inBuffer", s.inBuffer);
        v.str("inBufferEncoding", s.inBufferEncoding);
    }
};

struct NetsdkPassThroughRsp : public ReturnStruct<NetsdkPassThroughRsp>
{
    std::string outBuffer;
    // Unlike the request's encodings this starts empty, not as "raw", and an empty string is still
    // written as "" unless the key is ignored.
    std::string outBufferEncoding;
    std::string statusBuffer;
    std::string statusBufferEncoding;

    NetsdkPassThroughRsp() = default;
    explicit NetsdkPassThroughRsp(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("outBuffer", s.outBuffer);
        v.str("outBufferEncoding", s.outBufferEncoding);
        v.str("statusBuffer", s.statusBuffer);
        v.str("statusBufferEncoding", s.statusBufferEncoding);
    }
};

struct NetsdkPassThroughRspData : public ReturnStruct<NetsdkPassThroughRspData>
{
    NetsdkPassThroughRsp netsdkPassThroughRsp;

    NetsdkPassThroughRspData() = default;
    explicit NetsdkPassThroughRspData(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.obj("netsdkPassThroughRsp", s.netsdkPassThroughRsp);
    }
};

// batch pass-through: several buffers in one request, one result per buffer.
struct BatchSendData : public InboundStruct<BatchSendData>
{
    // Used only when the structure is sent by itself. Inside batchSendDataList the elements are
    // written without a name, so this key does not appear there.
    static constexpr const char* kRootName = "batchSendData";

    std::string id;
    std::string inBuffer;
    std::string inBufferEncoding = "raw";

    // Needed by FieldReader::list, which default-constructs a fresh element for each child before
    // filling it; the element is then copied into the vector.
    BatchSendData() = default;
    explicit BatchSendData(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("id", s.id);
        v.str("inBuffer", s.inBuffer);
        v.str("inBufferEncoding", s.inBufferEncoding);
    }
};

struct BatchPassThroughReq : public InboundStruct<BatchPassThroughReq>
{
    static constexpr const char* kRootName = "batchPassThroughReq";

    std::string guid;
    std::string flagGuid;
    bool cancel = false;
    bool getPreviousData = false;
    int32_t command = 0;
    bool hasNext = false;
    std::string condBuffer;
    std::string condBufferEncoding = "raw";
    int32_t maxResultNum = 0;
    // Reading a non-null node empties this list even when the key is absent, while the other
    // members keep their old values then. Reusing one object for two messages therefore never
    // mixes their lists, but can leave older scalars behind.
    std::vector<BatchSendData> batchSendDataList;

    BatchPassThroughReq() = default;
    explicit BatchPassThroughReq(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("guid", s.guid);
        v.str("flagGuid", s.flagGuid);
        v.flag("cancel", s.cancel);
        v.flag("getPreviousData", s.getPreviousData);
        v.i32("command", s.command);
        v.flag("hasNext", s.hasNext);
        v.str("condBuffer", s.condBuffer);
        v.str("condBufferEncoding", s.condBufferEncoding);
        v.i32("maxResultNum", s.maxResultNum);
        // An empty vector is written as [] and not left out. Each element applies its own ignore
        // settings to its fields; the settings of this structure decide only about the list as a
        // whole.
        v.list("batchSendDataList", s.batchSendDataList);
    }
};

struct BatchReturnData : public ReturnStruct<BatchReturnData>
{
    std::string id;
    std::string code = ErrorCode2Str(Vorlek::Error::ErrorCode()); // text form, never converted
    std::string outBuffer;
    std::string outBufferEncoding;
    std::string statusBuffer;
    std::string statusBufferEncoding;

    BatchReturnData() = default;
    explicit BatchReturnData(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("id", s.id);
        // Travels as a JSON string. A numeric code such as {"code": 0} reads as empty text, not
        // "0", and the default is lost; Str2ErrorCode then gives the zero pair for that empty
        // text.
        v.str("code", s.code);
        v.str("outBuffer", s.outBuffer);
        v.str("outBufferEncoding", s.outBufferEncoding);
        v.str("statusBuffer", s.statusBuffer);
        v.str("statusBufferEncoding", s.statusBufferEncoding);
    }
};

struct BatchPassThroughRsp : public ReturnStruct<BatchPassThroughRsp>
{
    std::string guid;
    bool isFinish = false;
    // Follows the element order of the message in both directions; duplicate ids are neither
    // merged nor rejected.
    std::vector<BatchReturnData> batchReturnDataList;

    BatchPassThroughRsp() = default;
    explicit BatchPassThroughRsp(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("guid", s.guid);
        v.flag("isFinish", s.isFinish);
        v.list("batchReturnDataList", s.batchReturnDataList);
    }
};

// The same named level as IsapiPassThroughRspData, here around a structure that itself holds a
// list, so one toJSON() call builds three levels of objects.
struct BatchPassThroughRspData : public ReturnStruct<BatchPassThroughRspData>
{
    BatchPassThroughRsp batchPassThroughRsp;

    BatchPassThroughRspData() = default;
    explicit BatchPassThroughRspData(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.obj("batchPassThroughRsp", s.batchPassThroughRsp);
    }
};

// Condition of a credential configuration request (its root key starts with a capital).
struct CredCfgCond : public InboundStruct<CredCfgCond>
{
    static constexpr const char* kRootName = "CredCfgCond";

    int32_t totalNum = 0;
    // A JSON true or a number here reads as empty text, because the reader takes the item's string
    // and converts nothing.
    std::string enableCardReader; // a text on the wire, not a flag

    CredCfgCond() = default;
    explicit CredCfgCond(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.i32("totalNum", s.totalNum);
        v.str("enableCardReader", s.enableCardReader);
    }
};

// dag pass-through.
struct DagPassThroughReq : public InboundStruct<DagPassThroughReq>
{
    static constexpr const char* kRootName = "dagPassThroughReq";

    int32_t command = 0;
    std::string condBuffer;
    std::string inBuffer;

    DagPassThroughReq() = default;
    explicit DagPassThroughReq(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.i32("command", s.command);
        v.str("condBuffer", s.condBuffer);
        v.str("inBuffer", s.inBuffer);
    }
};

struct DagPassThroughRsp : public ReturnStruct<DagPassThroughRsp>
{
    std::string outBuffer;
    std::string statusBuffer;

    DagPassThroughRsp() = default;
    explicit DagPassThroughRsp(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("outBuffer", s.outBuffer);
        v.str("statusBuffer", s.statusBuffer);
    }
};

// Keeps the answer under "dagPassThroughRsp"; reading a bare {"outBuffer": "..."} into this type
// finds no such key and changes nothing.
struct DagPassThroughRspData : public ReturnStruct<DagPassThroughRspData>
{
    DagPassThroughRsp dagPassThroughRsp;

    DagPassThroughRspData() = default;
    explicit DagPassThroughRspData(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.obj("dagPassThroughRsp", s.dagPassThroughRsp);
    }
};

// otap pass-through.
struct OtapPassThroughReq : public InboundStruct<OtapPassThroughReq>
{
    static constexpr const char* kRootName = "otapPassThroughReq";

    std::string requestUrl;
    std::string inBuffer;
    int32_t recvTimeOut = 5000;
    std::string operType;
    // The default is sent when the caller sets nothing, since writing does not compare values with
    // their defaults. Use the ignore settings to omit the key.
    std::string childID = "global";
    // Must arrive in quotes: "3" is kept as "3", but a plain 3 reads as empty text and replaces
    // the default "0".
    std::string localIndex = "0"; // a number carried as text
    std::string resType = "global";
    std::string domain;
    std::string identifier;
    // Owner-side only: never written or read.
    std::string localTag = "dcmPassThrough";
    // Travels with copies of the structure but not through JSON, so a request rebuilt from its own
    // toJSON() output loses this text.
    std::string localText;

    OtapPassThroughReq() = default;
    explicit OtapPassThroughReq(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("requestUrl", s.requestUrl);
        v.str("inBuffer", s.inBuffer);
        v.i32("recvTimeOut", s.recvTimeOut);
        v.str("operType", s.operType);
        v.str("childID", s.childID);
        v.str("localIndex", s.localIndex);
        v.str("resType", s.resType);
        v.str("domain", s.domain);
        v.str("identifier", s.identifier);
    }
};

struct OtapPassThroughRsp : public ReturnStruct<OtapPassThroughRsp>
{
    std::string outBuffer;

    OtapPassThroughRsp() = default;
    explicit OtapPassThroughRsp(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("outBuffer", s.outBuffer);
    }
};

struct OtapPassThroughRspData : public ReturnStruct<OtapPassThroughRspData>
{
    OtapPassThroughRsp otapPassThroughRsp;

    OtapPassThroughRspData() = default;
    explicit OtapPassThroughRspData(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.obj("otapPassThroughRsp", s.otapPassThroughRsp);
    }
};

// sdk pass-through: buffers travel as Base64 text that the caller encodes and decodes.
struct SdkPassThrough : public InboundStruct<SdkPassThrough>
{
    static constexpr const char* kRootName = "sdkPassThrough";

    std::string func;
    int32_t commandType = 0;
    int32_t channelNo = 0;
    // Base64 text contains no NUL byte, so it passes whole through the string writer, which would
    // cut raw binary data at its first zero.
    std::string inBufferBase64;

    SdkPassThrough() = default;
    explicit SdkPassThrough(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("func", s.func);
        v.i32("commandType", s.commandType);
        v.i32("channelNo", s.channelNo);
        v.str("inBufferBase64", s.inBufferBase64);
    }
};

struct SdkPassThroughResponse : public ReturnStruct<SdkPassThroughResponse>
{
    std::string outBufferBase64;

    SdkPassThroughResponse() = default;
    explicit SdkPassThroughResponse(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.str("outBufferBase64", s.outBufferBase64);
    }
};

struct SdkPassThroughResponseData : public ReturnStruct<SdkPassThroughResponseData>
{
    // Inspect this member's own parsedItems to tell a missing "outBufferBase64" from an empty one;
    // both leave the text empty in a fresh object.
    SdkPassThroughResponse sdkPassThroughResponse;

    SdkPassThroughResponseData() = default;
    explicit SdkPassThroughResponseData(const cJSON* node) { fromJSON(node); }

    template <class Self, class V> static void fields(Self& s, V& v)
    {
        v.obj("sdkPassThroughResponse", s.sdkPassThroughResponse);
    }
};

} // namespace protocol
