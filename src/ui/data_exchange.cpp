#include "ui/data_exchange.h"

#include "ui/message_box.h"
#include "ui/window_text.h"

#include <climits>
#include <cwctype>

namespace cassivo {

std::wstring IntegerRangeMessage(int minimum, int maximum) {
    return ReplaceAll(ReplaceAll(kEnterIntegerBetweenMessage, L"%1", std::to_wstring(minimum)), L"%2",
                      std::to_wstring(maximum));
}

bool ParseDialogInteger(const std::wstring& text, int& value) {
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && std::iswspace(text[at]))
            ++at;
    };
    skipBlanks();
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    long long magnitude = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at, ++digits) {
        magnitude = magnitude * 10 + (text[at] - L'0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    skipBlanks();
    if (digits == 0 || at != text.size())
        return false;
    long long number = negative ? -magnitude : magnitude;
    if (number > INT_MAX || number < INT_MIN)
        return false;
    value = static_cast<int>(number);
    return true;
}

HWND DataExchange::Control(int id) {
    if (failed)
        return nullptr;
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        failed = true;
    return control;
}

void DataExchange::Fail(HWND control, const std::wstring& message) {
    failed = true;
    ShowMessageBox(dialog, message, MB_OK | MB_ICONWARNING);
    // Focuses the field the dialog's way, which also selects the text of an edit field.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void DataExchange::Text(int id, std::wstring& value) {
    HWND control = Control(id);
    if (!control)
        return;
    if (saving)
        value = WindowText(control);
    else
        SetWindowTextW(control, value.c_str());
}

void DataExchange::Integer(int id, int& value, int minimum, int maximum) {
    HWND control = Control(id);
    if (!control)
        return;
    if (!saving) {
        SetWindowTextW(control, std::to_wstring(value).c_str());
        return;
    }
    int number = 0;
    if (!ParseDialogInteger(WindowText(control), number))
        Fail(control, kEnterIntegerMessage);
    else if (number < minimum || number > maximum)
        Fail(control, IntegerRangeMessage(minimum, maximum));
    else
        value = number;
}

void DataExchange::Check(int id, bool& value) {
    HWND control = Control(id);
    if (!control)
        return;
    if (saving)
        value = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    else
        SendMessageW(control, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void DataExchange::ComboString(int id, std::wstring& value) {
    HWND control = Control(id);
    if (!control)
        return;
    if (saving)
        value = WindowText(control);
    else if (SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR)
        SetWindowTextW(control, value.c_str());
}

void DataExchange::Refuse(int id, const std::wstring& message) {
    if (saving && !failed)
        Fail(Control(id), message);
}

} // namespace cassivo
