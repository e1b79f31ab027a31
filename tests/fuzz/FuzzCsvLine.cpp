// Fuzzes the simulator's CSV import line reader (first byte: whether it is the file's first line).
#include "FuzzSupport.h"

#include "CsvImport.h"
#include "TimeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool firstLine = data[0] & 1;
    const std::string line = fuzz::text(data + 1, size - 1);

    std::vector<std::string> fields;
    std::string reason;
    if (devicesim::splitCsvLine(line, fields, &reason)) {
        FUZZ_CHECK(!fields.empty());
        size_t bytes = fields.size() - 1; // the commas
        for (const auto& f : fields)
            bytes += f.size();
        FUZZ_CHECK(bytes <= line.size()); // quoting only ever removes bytes
    } else {
        FUZZ_CHECK(!reason.empty());
    }

    devicesim::Event event;
    reason.clear();
    switch (devicesim::parseEventLine(line, firstLine, event, &reason)) {
    case devicesim::CsvLineKind::Event:
        FUZZ_CHECK(!event.taskId.empty());
        FUZZ_CHECK(!event.eventType.empty());
        FUZZ_CHECK(devicesim::isValidUtf8(event.taskId) && devicesim::isValidUtf8(event.taskName) &&
                   devicesim::isValidUtf8(event.eventType));
        for (unsigned char c : event.taskId + event.taskName + event.eventType)
            FUZZ_CHECK(c >= 0x20 &&
                       c != 0x7f); // nothing that breaks a line of the store or the log
        break;
    case devicesim::CsvLineKind::Bad:
        FUZZ_CHECK(!reason.empty());
        break;
    case devicesim::CsvLineKind::Header:
        FUZZ_CHECK(firstLine);
        break;
    case devicesim::CsvLineKind::Blank:
        break;
    }
    return 0;
}
