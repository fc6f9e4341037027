// One configured action: while the reader is in a given state and the photo booth status text
// matches a pattern, act on the reader and send a photo booth command.
#pragma once

#include "link/reader_types.h"

#include <string>
#include <vector>

namespace cassivo {

class CPhotoBoothAction {
public:
    std::wstring name;
    ReaderState state = ReaderState::IDLE; // any 32-bit value may arrive from storage
    bool triggerWhenTransactionFails = false;
    std::wstring pattern;
    bool isRegEx = false;
    bool enable = true;
    bool cancel = false;
    std::wstring command;
    int amount = 0;
    int product = 1;

    // Keeps the fields consistent with the reader state.
    void Normalize();
    // The one-line description of the settings list; normalises the record first.
    std::wstring Describe();
    // The compact JSON text that the registry and the action settings file hold.
    std::wstring ToJson() const;
    // Reads the JSON text into this (freshly constructed) record.
    void FromJson(const std::wstring& text);

    bool operator==(const CPhotoBoothAction&) const = default;
};

using ActionList = std::vector<CPhotoBoothAction>;

// The state whose name equals text exactly; current for any other text.
ReaderState ParseReaderState(const std::wstring& text, ReaderState current);

} // namespace cassivo
