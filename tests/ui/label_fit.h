// Whether the labels of a window fit their controls under every font a booth may show them in.
#pragma once

#include "ui_test_support.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace cassivo::testing {

// The faces a dialog's labels are measured in besides the dialog font itself: the fonts Wine puts
// in place of the Windows dialog font on a machine without it. DejaVu Sans is the widest of them;
// a label that fits in it fits in Windows' own dialog font.
inline constexpr const wchar_t* kFallbackDialogFaces[] = {L"Liberation Sans", L"DejaVu Sans"};

// The room a label's text needs beyond its measured width: a twentieth, and at least 2 px, so that
// a label that fits only to the pixel under one font (or one DPI's rounding) is caught.
inline LONG LabelMargin(LONG textWidth) {
    return std::max<LONG>(2, textWidth / 20);
}

// How one label's text fits its control in one font: empty when it fits with the margin, else a
// description such as "Name: (40 px wide, room for 38, in DejaVu Sans)". A text wraps (a static
// text breaks its lines between words, and within a word too long for one) only at its own line
// breaks, and its lines must fit the control's height.
inline std::wstring LabelMisfit(HDC context, HFONT font, const std::wstring& text, const RECT& room) {
    HGDIOBJ before = SelectObject(context, font);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(context, LF_FACESIZE, face);
    RECT lines{};
    DrawTextW(context, text.c_str(), -1, &lines, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
    RECT wrapped{0, 0, room.right, 0};
    DrawTextW(context, text.c_str(), -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(context, before);
    const LONG needed = lines.right + LabelMargin(lines.right);
    if (needed <= room.right && wrapped.bottom <= lines.bottom && lines.bottom <= room.bottom)
        return {};
    return text + L" (" + std::to_wstring(lines.right) + L" px wide, room for " +
           std::to_wstring(room.right) + L", " + std::to_wstring(lines.bottom) + L" px high, room for " +
           std::to_wstring(room.bottom) + L", in " + face + L")";
}

// A font like `like` in another face; null when this machine does not have that face (the font
// mapper would put another in its place).
inline HFONT FontInFace(HDC context, LOGFONTW like, const wchar_t* faceName) {
    wcsncpy(like.lfFaceName, faceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&like);
    HGDIOBJ before = SelectObject(context, font);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(context, LF_FACESIZE, face);
    SelectObject(context, before);
    if (std::wstring(face) == faceName)
        return font;
    DeleteObject(font);
    return nullptr;
}

// The dialog base units that a font gives a dialog laid out in it: its average character width
// (over the letters, as the dialog manager takes it) and its character height.
inline SIZE DialogBaseUnits(HDC context, HFONT font) {
    HGDIOBJ before = SelectObject(context, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(context, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    SelectObject(context, before);
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// A control's room as a dialog laid out in another font would give it: dialog units grow and
// shrink with the font's base units.
inline RECT RoomInFont(const RECT& room, SIZE ownUnits, SIZE fontUnits) {
    return {0, 0, MulDiv(room.right, fontUnits.cx, ownUnits.cx),
            MulDiv(room.bottom, fontUnits.cy, ownUnits.cy)};
}

// The labels of a dialog (static texts, check boxes, group boxes and buttons) whose text does not
// fit its control, as they would draw it, with a margin: in the dialog's own font, and in each
// fallback face at the same height (those installed on this machine) with the room a dialog laid
// out in that face would give. Each entry names the face
// it was measured in, so that a difference between machines shows at once.
inline std::vector<std::wstring> ClippedLabels(HWND dialog) {
    std::vector<std::wstring> clipped;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        const std::wstring className = ClassName(control);
        const std::wstring text = WindowText(control);
        if ((className != L"Static" && className != L"Button") || text.empty())
            continue;
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        if (className == L"Static" && (style & SS_TYPEMASK) == SS_ICON)
            continue;
        RECT room;
        GetClientRect(control, &room);
        const LONG type = style & BS_TYPEMASK;
        if (className == L"Button" && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX))
            room.right -= GetSystemMetrics(SM_CXMENUCHECK) + 3; // the box and the gap beside it
        else if (className == L"Button" && type == BS_GROUPBOX)
            room.right -= 16; // the frame's corners either side of the title
        if (className == L"Button")
            room.bottom = std::max<LONG>(room.bottom, 1000); // a button's text is one line, centred

        HFONT own = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        LOGFONTW description{};
        GetObjectW(own, sizeof(description), &description);
        HDC context = GetDC(control);
        std::wstring misfit = LabelMisfit(context, own, text, room);
        const SIZE ownUnits = DialogBaseUnits(context, own);
        for (const wchar_t* faceName : kFallbackDialogFaces) {
            if (!misfit.empty())
                break;
            if (HFONT font = FontInFace(context, description, faceName)) {
                misfit = LabelMisfit(context, font, text,
                                     RoomInFont(room, ownUnits, DialogBaseUnits(context, font)));
                DeleteObject(font);
            }
        }
        ReleaseDC(control, context);
        if (!misfit.empty())
            clipped.push_back(misfit);
    }
    return clipped;
}

// The faces of kFallbackDialogFaces that this machine has; the label checks measure in each.
inline std::vector<std::wstring> InstalledFallbackFaces() {
    std::vector<std::wstring> installed;
    HDC context = GetDC(nullptr);
    LOGFONTW dialogFont{};
    dialogFont.lfHeight = -11;
    for (const wchar_t* faceName : kFallbackDialogFaces) {
        if (HFONT font = FontInFace(context, dialogFont, faceName)) {
            installed.push_back(faceName);
            DeleteObject(font);
        }
    }
    ReleaseDC(nullptr, context);
    return installed;
}

} // namespace cassivo::testing
