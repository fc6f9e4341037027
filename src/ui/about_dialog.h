// The about box (template 100): the program's name, version and build date, and the maker's
// notice with the build year.
#pragma once

#include "ui/dialog.h"

#include <string>

namespace cassivo {

class CAboutDlg : public Dialog {
public:
    explicit CAboutDlg(HWND parent = nullptr);

    // The texts of the about box's templates with their placeholders filled in: "{title}",
    // "{version}" and "{date}" in the version text, "{year}" (the build date's last four
    // characters) in the notice.
    static std::wstring FillVersionText(std::wstring text, const std::wstring& version,
                                        const std::wstring& date);
    static std::wstring FillNoticeText(std::wstring text, const std::wstring& date);

protected:
    bool OnInitDialog() override;
};

} // namespace cassivo
