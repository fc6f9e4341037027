// Services limit a message's text in characters as JavaScript counts them: UTF-16 code units, so
// that a character beyond the Basic Multilingual Plane (most emoji) counts twice. A text cut to
// such a limit ends on a character boundary, never inside a UTF-8 sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cassivo {

// The longest start of text (UTF-8) that holds at most units UTF-16 code units; the whole text
// when it fits.
std::string CutToUtf16Units(std::string_view text, std::size_t units);

} // namespace cassivo
