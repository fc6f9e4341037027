#include "settings/run_record.h"

namespace cassivo {

namespace {
constexpr wchar_t kStarted[] = L"runStarted";
constexpr wchar_t kLastSeen[] = L"runLastSeen";
constexpr wchar_t kEnded[] = L"runEnded";
} // namespace

std::optional<UnexpectedEnd> BeginRun(RegistryKey& key, const std::wstring& now) {
    RegistryKeyScope open(key);
    if (!open)
        return std::nullopt;
    std::optional<UnexpectedEnd> before;
    std::wstring started;
    std::uint32_t ended = 0;
    if (key.ReadString(kStarted, started) && !started.empty() &&
        !(key.ReadDword(kEnded, ended) && ended == 1)) {
        before.emplace();
        if (!key.ReadString(kLastSeen, before->lastSeen))
            before->lastSeen.clear();
    }
    key.SetString(kStarted, now);
    key.SetString(kLastSeen, now);
    key.SetDword(kEnded, 0);
    return before;
}

void MarkRunSeen(RegistryKey& key, const std::wstring& now) {
    RegistryKeyScope open(key);
    if (open)
        key.SetString(kLastSeen, now);
}

void MarkRunEnded(RegistryKey& key) {
    RegistryKeyScope open(key);
    if (open)
        key.SetDword(kEnded, 1);
}

} // namespace cassivo
