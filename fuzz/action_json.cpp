// Any text through the action record's JSON reader. What it reads is normalised and in range, so
// writing it and reading that back must give the same record.
#include "actions/photo_booth_action.h"
#include "platform/text.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using cassivo::CPhotoBoothAction;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    CPhotoBoothAction action;
    action.FromJson(cassivo::Utf8ToWide(bytes));

    const std::wstring written = action.ToJson();
    if (!nlohmann::ordered_json::accept(cassivo::WideToUtf8(written)))
        std::abort();
    CPhotoBoothAction reread;
    reread.FromJson(written);
    if (!(reread == action))
        std::abort();
    return 0;
}
