#include "ui/message_box.h"

#include "controller/app_name.h"

#include <utility>

namespace cassivo {

namespace {

MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, UINT type) {
    MessageBoxRequest request{owner, text, kAppName, type};
    if (CurrentHandler())
        return CurrentHandler()(request);
    return MessageBoxW(request.owner, request.text.c_str(), request.caption.c_str(), request.type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

} // namespace cassivo
