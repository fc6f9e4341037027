#include "alerts/utf16_cut.h"

namespace cassivo {

std::string CutToUtf16Units(std::string_view text, std::size_t units) {
    std::size_t at = 0;
    std::size_t counted = 0;
    while (at < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        // The length of the sequence its first byte announces; a stray byte counts alone.
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t weight = length == 4 ? 2 : 1;
        if (counted + weight > units || at + length > text.size())
            break;
        counted += weight;
        at += length;
    }
    return std::string(text.substr(0, at));
}

} // namespace cassivo
