/*
 * Compares by reading the text back from the view, so a text over 1023 characters is written on
 * every call.
 */
#include "controller/main_window_view.h"

namespace cassivo {

void SetWindowTextIfChanged(MainWindowView& view, ViewText which, const std::wstring& text) {
    if (view.GetText(which) != text)
        view.SetText(which, text);
}

} // namespace cassivo
