// Data exchange between a dialog's controls and its members, in one direction per run: into the
// controls (loading) or out of them with the checks (saving). A dialog lists its fields once, in
// DoDataExchange, with one call per field in the order they are exchanged.
//
// When a check fails while saving, the operator is told with a warning message box, the field
// gets the focus (an edit field with its text selected), and the rest of the run does nothing, so
// the members after the failing field keep their values. A field whose control is missing fails
// the run silently.
#pragma once

#include <windows.h>

#include <string>

namespace cassivo {

inline constexpr wchar_t kEnterIntegerMessage[] = L"Enter an integer.";
// %1 and %2 stand for the lower and the upper bound.
inline constexpr wchar_t kEnterIntegerBetweenMessage[] = L"Enter an integer between %1 and %2.";

class DataExchange {
public:
    DataExchange(HWND dialog, bool saveAndValidate) : dialog(dialog), saving(saveAndValidate) {}

    bool Saving() const { return saving; }
    bool Failed() const { return failed; }

    // The control's whole text.
    void Text(int id, std::wstring& value);
    // A decimal integer in an edit field: optional blanks, an optional sign, digits, optional
    // blanks. Saving refuses any other text, or a number outside the int range, with "Enter an
    // integer.", and a number outside minimum..maximum with the range message; the member then
    // keeps its value.
    void Integer(int id, int& value, int minimum, int maximum);
    // A check box: checked is true.
    void Check(int id, bool& value);
    // A combo box by its text. Loading selects the first item that begins with value, without
    // regard to case (CB_SELECTSTRING); when none does, the text is put into the edit part, which
    // a drop-down list ignores. Saving takes the text of the edit part or the selected item.
    void ComboString(int id, std::wstring& value);
    // A check of the dialog's own on a field exchanged before: while saving, refuses it with
    // message as the checks above do.
    void Refuse(int id, const std::wstring& message);

private:
    HWND Control(int id);
    void Fail(HWND control, const std::wstring& message);

    HWND dialog;
    bool saving;
    bool failed = false;
};

// "Enter an integer between %1 and %2." with the bounds put in.
std::wstring IntegerRangeMessage(int minimum, int maximum);

// The integer of text by the rule of DataExchange::Integer; false when there is none.
bool ParseDialogInteger(const std::wstring& text, int& value);

} // namespace cassivo
