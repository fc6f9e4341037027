// Received bytes through the line framing, the line classification and the configuration block.
#include "link/adapter_protocol.h"

#include <cstddef>
#include <cstdint>

using namespace cassivo::adapter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LineAssembler assembler;
    ReaderConfiguration config;
    std::wstring line;
    for (std::size_t i = 0; i < size; ++i) {
        if (assembler.Feed(data[i], line) != LineAssembler::Fed::Line)
            continue;
        ReadConfiguration(line, config);
        ClassifyLine(line);
        InitReportsAlwaysIdle(line);
        std::wstring version;
        ParseFirmwareReply(line, version);
        ParseHardwareReply(line, version);
    }
    FormatVendRequest(static_cast<int>(size) + 1, config.decimalPlaces, config.featureLevel);
    return 0;
}
