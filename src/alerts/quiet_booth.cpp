#include "alerts/quiet_booth.h"

#include <utility>

namespace cassivo {

std::optional<QuietNews> QuietBooth::Observe(std::chrono::milliseconds now, const std::wstring& nowText,
                                             bool open, bool sold) {
    // The time since the last call counts when the booth was open throughout it.
    if (last && wasOpen && open)
        openWithoutSale += now - *last;
    last = now;
    wasOpen = open;
    if (sold) {
        std::optional<QuietNews> news;
        if (told)
            news = QuietNews{true, since, std::chrono::duration_cast<std::chrono::minutes>(openWithoutSale)};
        since = nowText;
        openWithoutSale = {};
        told = false;
        return news;
    }
    if (told || after.count() <= 0 || openWithoutSale < after)
        return std::nullopt;
    told = true;
    return QuietNews{false, since, std::chrono::duration_cast<std::chrono::minutes>(openWithoutSale)};
}

} // namespace cassivo
