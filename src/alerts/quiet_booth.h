// A quiet booth: no sale for a set number of hours while the booth is open (the card reader
// enabled and the photo booth application found) is told once, and the next sale ends it. Only
// open time counts: a booth closed for the night is not quiet, and its hours begin again where
// they stopped when it opens in the morning.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace cassivo {

struct QuietNews {
    bool over = false;            // a sale ended it
    std::wstring since;           // the last sale's time, or the start of this run when none
    std::chrono::minutes open{0}; // the open time without a sale, when it was told
};

class QuietBooth {
public:
    // after: the open time without a sale that makes a booth quiet; started: the local time this
    // run began, as the caller writes times.
    QuietBooth(std::chrono::hours after, std::wstring started) : after(after), since(std::move(started)) {}
    void SetAfter(std::chrono::hours hours) { after = hours; }

    // At each regular tick, on a steady clock: whether the booth is open, whether a sale was
    // completed since the last call, and the local time now. Returns what to tell, once each.
    std::optional<QuietNews> Observe(std::chrono::milliseconds now, const std::wstring& nowText, bool open,
                                     bool sold);

private:
    std::chrono::hours after;
    std::wstring since;
    std::chrono::milliseconds openWithoutSale{0};
    std::optional<std::chrono::milliseconds> last; // the last call's time
    bool wasOpen = false;
    bool told = false;
};

} // namespace cassivo
