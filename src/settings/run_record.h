// What the settings key keeps of Cassivo's runs, so that a start can tell whether the run before
// ended through a close or unexpectedly (the power failed, Windows hung, the process was ended):
// when it began ("runStarted"), when it was last seen running ("runLastSeen", written once a
// minute) and whether it ended through a close ("runEnded", 1).
#pragma once

#include "settings/registry_key.h"

#include <optional>
#include <string>

namespace cassivo {

// The run before, when it ended unexpectedly: when it was last seen running ("" when never).
struct UnexpectedEnd {
    std::wstring lastSeen;
};

// Reads what the run before left, then marks this run begun at now (a local time as the program
// writes times). None when there was no run before or it ended through a close.
std::optional<UnexpectedEnd> BeginRun(RegistryKey& key, const std::wstring& now);
// This run is running at now.
void MarkRunSeen(RegistryKey& key, const std::wstring& now);
// This run ends through a close (or Windows ends the session): the next start is no restart after
// an unexpected end.
void MarkRunEnded(RegistryKey& key);

} // namespace cassivo
