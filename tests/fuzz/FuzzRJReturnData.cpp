// Fuzzes RJReturnData::parse (RapidJSON envelope) with a payload that copies whatever it is given.
#include "FuzzLog.h"
#include "FuzzSupport.h"

#include "JSONStruct/HTTP/HTTPCommonJSONStruct.h"

#include <rapidjson/document.h>

#include <memory>

namespace {

using namespace protocol;

// Keeps a deep copy of the data object and writes it back: covers fromValue/toValue traffic
// over any value shape RapidJSON accepts.
class CopyPayload final : public protocol::IRJStruct
{
public:
    void fromValue(const rapidjson::Value& value) override
    {
        FUZZ_CHECK(value.IsObject()); // parse hands over objects only
        m_doc.CopyFrom(value, m_doc.GetAllocator());
        ++m_reads;
    }
    rapidjson::Value toValue(rapidjson::Document::AllocatorType& allocator) const override
    {
        rapidjson::Value out;
        out.CopyFrom(m_doc, allocator);
        return out;
    }
    int reads() const { return m_reads; }

private:
    rapidjson::Document m_doc;
    int m_reads = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string json = fuzz::text(data, size);

    auto payload = std::make_shared<CopyPayload>();
    RJReturnData rd(payload);
    rd.code = Vorlek::Error::ErrorCode(7, 9);
    rd.msg = "before";
    if (!rd.parse(json)) {
        FUZZ_CHECK(rd.code == Vorlek::Error::ErrorCode(7, 9));
        FUZZ_CHECK(rd.msg == "before");
        FUZZ_CHECK(payload->reads() == 0);
        return 0;
    }
    FUZZ_CHECK(payload->reads() <= 1);

    const std::string written = rd.toString();
    FUZZ_CHECK(!written.empty());
    RJReturnData back(std::make_shared<CopyPayload>());
    FUZZ_CHECK(back.parse(written));
    FUZZ_CHECK(back.msg == rd.msg);
    if (rd.code.first >= 0 && rd.code.second >= 0)
        FUZZ_CHECK(back.code == rd.code);
    return 0;
}
