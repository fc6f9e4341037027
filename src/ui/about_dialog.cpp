#include "ui/about_dialog.h"

#include "controller/app_name.h"
#include "ui/app_version.h"
#include "ui/resource.h"
#include "ui/window_text.h"

#include <utility>

namespace cassivo {

CAboutDlg::CAboutDlg(HWND parent) : Dialog(IDD_ABOUTBOX, parent) {}

std::wstring CAboutDlg::FillVersionText(std::wstring text, const std::wstring& version,
                                        const std::wstring& date) {
    return ReplaceAll(ReplaceAll(ReplaceAll(std::move(text), L"{title}", kAppName), L"{version}", version),
                      L"{date}", date);
}

std::wstring CAboutDlg::FillNoticeText(std::wstring text, const std::wstring& date) {
    return ReplaceAll(std::move(text), L"{year}", date.size() >= 4 ? date.substr(date.size() - 4) : date);
}

bool CAboutDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowTextW(Handle(), (std::wstring(L"About ") + kAppName).c_str());
    SetDlgItemTextW(Handle(), IDC_ABOUT_VERSION,
                    FillVersionText(WindowText(Item(IDC_ABOUT_VERSION)), AppVersion(), BuildDate()).c_str());
    SetDlgItemTextW(Handle(), IDC_ABOUT_NOTICE,
                    FillNoticeText(WindowText(Item(IDC_ABOUT_NOTICE)), BuildDate()).c_str());
    return true;
}

} // namespace cassivo
