// The program's name: the caption of its message boxes and the start of its window caption.
#pragma once

namespace cassivo {

inline constexpr wchar_t kAppName[] = L"Cassivo";

} // namespace cassivo
