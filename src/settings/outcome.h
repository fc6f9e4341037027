// The result of an operation the operator started: success, or the message to show.
#pragma once

#include <string>

namespace cassivo {

struct Outcome {
    bool succeeded = false;
    // What to show the operator; empty when there is nothing to show.
    std::wstring message;
};

} // namespace cassivo
