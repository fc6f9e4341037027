#include "ui/settings_dialog.h"

#include "alerts/alert_formats.h"
#include "alerts/alert_message.h"
#include "alerts/daily_report.h"
#include "alerts/notification_address.h"
#include "journal/journal_names.h"
#include "journal/wall_time.h"
#include "link/adapter_search_text.h"
#include "link/present_ports.h"
#include "platform/text.h"
#include "settings/action_settings_file.h"
#include "settings/journal_folder_text.h"
#include "settings/photo_booth_apps.h"
#include "ui/app_version.h"
#include "ui/edit_action_dialog.h"
#include "ui/file_dialog.h"
#include "ui/list_layout.h"
#include "ui/message_box.h"
#include "ui/rect_geometry.h"
#include "ui/resource.h"
#include "ui/standard_actions_dialog.h"
#include "ui/unique_handle.h"
#include "ui/window_text.h"

#include <span>

namespace cassivo {

namespace {

// The range of ports to scan, within COM1 to COM256; its end is the port after the last one tried.
constexpr int kMinPort = 1;
constexpr int kLastPort = 256;

// Find the adapter waits this long at most for a connect attempt of the main window's own to end,
// looking at its session this often.
constexpr std::chrono::milliseconds kMainScanWait = std::chrono::seconds{15};
constexpr UINT_PTR kMainScanTimer = 1;
constexpr UINT kMainScanLook = 100; // ms

constexpr wchar_t kActionSettingsFilter[] = L"Action settings|*.xml||";

const struct {
    const wchar_t* title;
    int width; // pixels
} kColumns[] = {{L"Name", 125}, {L"State", 50}, {L"Pattern", 120}, {L"Description", 275}};

// The Mode drop-down holds one item per photo booth application, in the table's order. A mode
// without an application of its own shows Fotivo's item.
int ModeItem(ConnectionMode connectionMode) {
    return static_cast<int>(&PhotoBoothAppOf(connectionMode) - PhotoBoothApps().data());
}

// The connection mode of a Mode item; Fotivo's when none is selected.
ConnectionMode ModeOfItem(int item) {
    std::span<const PhotoBoothApp> apps = PhotoBoothApps();
    return item >= 0 && item < static_cast<int>(apps.size()) ? apps[item].mode : ConnectionMode::Fotivo;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetRowText(HWND list, int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

int RowCount(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

// The first of the texts that a static text control shows whole, its lines broken between words
// at its width within its height, in its font; the last when none does.
std::wstring FittingText(HWND control, const std::vector<std::wstring>& texts) {
    RECT room{};
    GetClientRect(control, &room);
    HDC context = GetDC(control);
    HGDIOBJ before = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    std::wstring chosen = texts.back();
    for (const std::wstring& text : texts) {
        RECT needed{0, 0, room.right, 0};
        DrawTextW(context, text.c_str(), -1, &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        if (needed.right <= room.right && needed.bottom <= room.bottom) {
            chosen = text;
            break;
        }
    }
    SelectObject(context, before);
    ReleaseDC(control, context);
    return chosen;
}

} // namespace

CSettingsDialog::CSettingsDialog(HWND parent, std::shared_ptr<WindowQueue> queue)
    : Dialog(IDD_SETTINGS_DIALOG, parent, std::move(queue)) {}

void CSettingsDialog::DoDataExchange(DataExchange& exchange) {
    exchange.Check(IDC_AUTO_CONNECT, settings.autoConnect);
    exchange.Integer(IDC_MIN_COM_PORT, settings.minComPort, kMinPort, kLastPort);
    exchange.Integer(IDC_MAX_COM_PORT, settings.maxComPort, kMinPort, kLastPort + 1);
    exchange.Check(IDC_ALWAYS_IDLE, settings.alwaysIdle);
    exchange.Check(IDC_DISABLE_WHEN_NOT_IN_BOOTH_MODE, settings.disableWhenNotInPhotoBoothMode);
    exchange.Text(IDC_PASSWORD, settingsPassword);
    exchange.Check(IDC_STARTUP_MINIMIZED, settings.startupMinimized);
    exchange.Text(IDC_BOOTH_NAME, settings.boothName);
    exchange.Text(IDC_NOTIFICATION_ADDRESS, notificationAddress);
    exchange.Integer(IDC_ALERT_MINUTES, settings.alertMinutes, kMinAlertMinutes, kMaxAlertMinutes);
    exchange.Text(IDC_HEARTBEAT_ADDRESS, heartbeatAddress);
    exchange.Integer(IDC_HEARTBEAT_MINUTES, settings.heartbeatMinutes, kMinHeartbeatMinutes,
                     kMaxHeartbeatMinutes);
    exchange.Integer(IDC_QUIET_HOURS, settings.quietHours, 0, kMaxQuietHours);
    exchange.Text(IDC_DAILY_REPORT_AT, settings.dailyReportAt);
    exchange.Text(IDC_JOURNAL_FOLDER, settings.journalFolder);
    if (exchange.Saving()) {
        std::wstring problem = JournalFolderProblem(settings.journalFolder);
        if (!problem.empty())
            exchange.Refuse(IDC_JOURNAL_FOLDER, problem + L".");
        else if (problem = BoothNameProblem(); !problem.empty())
            exchange.Refuse(IDC_BOOTH_NAME, problem + L".");
    }
    if (exchange.Saving() && AddressChanged() && !notificationAddress.empty()) {
        ParsedAddress parsed = ParseNotificationAddress(notificationAddress);
        if (!parsed.address)
            exchange.Refuse(IDC_NOTIFICATION_ADDRESS, parsed.problem + L".");
    }
    if (exchange.Saving() && HeartbeatChanged() && !heartbeatAddress.empty()) {
        ParsedAddress parsed = ParseNotificationAddress(heartbeatAddress, L"heartbeat address");
        if (!parsed.address)
            exchange.Refuse(IDC_HEARTBEAT_ADDRESS, parsed.problem + L".");
    }
    if (exchange.Saving() && !settings.dailyReportAt.empty() && !ParseTimeOfDay(settings.dailyReportAt))
        exchange.Refuse(IDC_DAILY_REPORT_AT,
                        L"Enter the time of the daily report as hours and minutes, such as 21:30, or "
                        L"nothing for no daily report.");
}

// The folder is read only when the name or the folder is another than on record: the files of the
// name on record in the folder on record are this booth's own, also when only the case of its
// letters changes (the files stay the same). A folder of several booths may be a network share,
// so OK with the journal as it was never waits for it.
std::wstring CSettingsDialog::BoothNameProblem() const {
    auto folderOf = [&](const std::wstring& text) { return text.empty() ? defaultJournalFolder : text; };
    auto boothOf = [&](const std::wstring& text) {
        return BoothFileName(text.empty() ? defaultBoothName : text);
    };
    const std::wstring folder = folderOf(settings.journalFolder);
    const std::string booth = boothOf(settings.boothName);
    if (folder.empty() ||
        (folder == folderOf(journalFolderOnRecord) && SameBoothFiles(booth, boothOf(boothNameOnRecord))))
        return {};
    std::optional<std::string> other = BoothWritingFilesOf(std::filesystem::path(folder), booth);
    if (!other)
        return {};
    const std::wstring typed = settings.boothName.empty() ? defaultBoothName : settings.boothName;
    return L"Booth name '" + typed + L"' is already used in this journal folder by '" + Utf8ToWide(*other) +
           L"'";
}

bool CSettingsDialog::AddressChanged() const {
    return notificationAddress != MaskedNotificationAddress(savedAddress);
}

bool CSettingsDialog::HeartbeatChanged() const {
    return heartbeatAddress != MaskedNotificationAddress(savedHeartbeat);
}

// The address in the field, or the one on record while the field shows it masked.
void CSettingsDialog::OnSendTestAlert() {
    notificationAddress = WindowText(Item(IDC_NOTIFICATION_ADDRESS));
    std::wstring address = AddressChanged() ? notificationAddress : savedAddress;
    std::wstring booth = WindowText(Item(IDC_BOOTH_NAME));
    if (booth.empty())
        booth = defaultBoothName;
    HWND result = Item(IDC_TEST_ALERT_RESULT);
    if (address.empty()) {
        SetWindowTextW(result, L"Enter the notification address first.");
        return;
    }
    ParsedAddress parsed = ParseNotificationAddress(address);
    if (!parsed.address) {
        SetWindowTextW(result, (parsed.problem + L".").c_str());
        return;
    }
    SetWindowTextW(result, L"Sending a test message...");
    AlertService service = ServiceOf(*parsed.address, settings.alertService);
    AlertContent content = TestAlertContent(booth, Utf8ToWide(FormatWallTime(LocalWallTimeNow())));
    testAlert.Start(Queue(), *parsed.address, AlertMessageFor(service, *parsed.address, content),
                    [this, service](const PostOutcome& outcome) { ShowTestAlertOutcome(service, outcome); });
}

// The folder dialog starts at the folder in the field, or at the default one.
void CSettingsDialog::OnBrowseJournalFolder() {
    std::wstring current = WindowText(Item(IDC_JOURNAL_FOLDER));
    FileDialogRequest request;
    request.owner = Handle();
    request.folder = true;
    request.title = L"The folder of the payment journal";
    request.fileName = current.empty() ? defaultJournalFolder : current;
    if (std::optional<std::wstring> chosen = ShowFileDialog(request))
        SetWindowTextW(Item(IDC_JOURNAL_FOLDER), chosen->c_str());
}

// A click while the search runs changes nothing: the one under way goes on.
void CSettingsDialog::OnFindAdapter() {
    if (finding)
        return;
    finding = true;
    if (holdReconnect)
        holdReconnect(true);
    if (mainReader && mainReader().scanning) {
        SetFindResult(L"Waiting for Cassivo's own connect attempt to end...");
        mainScanDeadline = SystemClock().Now() + kMainScanWait;
        SetTimer(Handle(), kMainScanTimer, kMainScanLook, nullptr);
        return;
    }
    FindAfterMainScan();
}

void CSettingsDialog::OnTimer(UINT_PTR id) {
    if (id != kMainScanTimer)
        return;
    if (mainReader && mainReader().scanning && SystemClock().Now() < mainScanDeadline)
        return;
    KillTimer(Handle(), kMainScanTimer);
    FindAfterMainScan();
}

// The range as typed is tried when Windows lists no port; one that is not a number tries nothing.
void CSettingsDialog::FindAfterMainScan() {
    if (std::optional<FoundAdapter> connected = mainReader ? ConnectedAdapter(mainReader()) : std::nullopt) {
        EndFind();
        ShowFoundAdapter(*connected, true);
        return;
    }
    BOOL firstRead = FALSE;
    BOOL endRead = FALSE;
    const int first = static_cast<int>(GetDlgItemInt(Handle(), IDC_MIN_COM_PORT, &firstRead, TRUE));
    const int end = static_cast<int>(GetDlgItemInt(Handle(), IDC_MAX_COM_PORT, &endRead, TRUE));
    AdapterSearch search;
    search.ports = PortsToTry(PresentPortNames(), first, firstRead && endRead ? end : first);
    search.alwaysIdle = IsDlgButtonChecked(Handle(), IDC_ALWAYS_IDLE) == BST_CHECKED;
    if (search.ports.empty()) {
        EndFind();
        SetFindResult(NothingFoundText({}));
        return;
    }
    const bool started = adapterFinder.Start(Queue(), std::move(search),
                                             {[this](int port) { SetFindResult(TryingText(port)); },
                                              [this](const AdapterSearchOutcome& outcome) {
                                                  EndFind();
                                                  if (outcome.found)
                                                      ShowFoundAdapter(*outcome.found, false);
                                                  else
                                                      SetFindResult(NothingFoundText(outcome.tried));
                                              }});
    if (!started) {
        EndFind();
        SetFindResult(L"The search could not be started.");
    }
}

// Nothing is kept before OK: the fields are set as the operator would set them.
void CSettingsDialog::ShowFoundAdapter(const FoundAdapter& found, bool connected) {
    SetWindowTextW(Item(IDC_FIND_ADAPTER_RESULT),
                   FittingText(Item(IDC_FIND_ADAPTER_RESULT), FoundTexts(found, connected)).c_str());
    SetFindTip(found.deviceInfo);
    if (found.configuration.featureLevel != 0)
        foundDecimalPlaces = found.configuration.decimalPlaces;
    if (found.port <= 0)
        return;
    SetDlgItemInt(Handle(), IDC_MIN_COM_PORT, static_cast<UINT>(found.port), TRUE);
    SetDlgItemInt(Handle(), IDC_MAX_COM_PORT, static_cast<UINT>(found.port + 1), TRUE);
    CheckDlgButton(Handle(), IDC_AUTO_CONNECT, BST_CHECKED);
}

int CSettingsDialog::PriceDecimalPlaces() const {
    if (mainReader) {
        if (ReaderSnapshot reader = mainReader(); reader.connected && reader.configuration.featureLevel != 0)
            return reader.configuration.decimalPlaces;
    }
    return foundDecimalPlaces.value_or(kDefaultDecimalPlaces);
}

void CSettingsDialog::SetFindResult(const std::wstring& text) {
    SetWindowTextW(Item(IDC_FIND_ADAPTER_RESULT), text.c_str());
    SetFindTip({});
}

// The tool is the result's rectangle in the dialog, whose pointer messages the tooltip watches: a
// static text passes them on to the dialog.
void CSettingsDialog::SetFindTip(const std::wstring& text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = Handle();
    tool.uId = IDC_FIND_ADAPTER_RESULT;
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    if (findTip) {
        SendMessageW(findTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    if (text.empty())
        return;
    findTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, nullptr, nullptr);
    if (!findTip)
        return;
    SendMessageW(findTip, TTM_SETMAXTIPWIDTH, 0, 600); // the description's own lines
    tool.uFlags = TTF_SUBCLASS;
    GetControlRect(IDC_FIND_ADAPTER_RESULT, tool.rect);
    SendMessageW(findTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CSettingsDialog::EndFind() {
    if (finding && holdReconnect)
        holdReconnect(false);
    finding = false;
}

// A search under way is stopped and forgotten; the main window's reconnect goes on.
void CSettingsDialog::OnDestroy() {
    KillTimer(Handle(), kMainScanTimer);
    adapterFinder.Stop();
    EndFind();
    findTip = nullptr; // owned by the dialog's window, and destroyed with it
}

void CSettingsDialog::ShowTestAlertOutcome(AlertService service, const PostOutcome& outcome) {
    SetWindowTextW(Item(IDC_TEST_ALERT_RESULT), TestAlertOutcomeText(service, outcome).c_str());
}

bool CSettingsDialog::OnInitDialog() {
    boothNameOnRecord = settings.boothName;
    journalFolderOnRecord = settings.journalFolder;
    actionList = Item(IDC_ACTION_LIST);
    modeCombo = Item(IDC_MODE);
    for (const PhotoBoothApp& app : PhotoBoothApps())
        SendMessageW(modeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(app.modeName));
    // One item for each service, in the order of their numbers.
    for (const wchar_t* choice : AlertServiceChoices())
        SendMessageW(Item(IDC_ALERT_SERVICE), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
    SendMessageW(Item(IDC_ALERT_SERVICE), CB_SETCURSEL, static_cast<WPARAM>(settings.alertService), 0);
    Dialog::OnInitDialog();

    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = kColumns[i].width;
        column.pszText = const_cast<wchar_t*>(kColumns[i].title);
        column.iSubItem = i;
        SendMessageW(actionList, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    SendMessageW(actionList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    // An empty journal folder is the default one, shown greyed in the empty field.
    SendMessageW(Item(IDC_JOURNAL_FOLDER), EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(defaultJournalFolder.c_str()));

    // A connection mode without an item of its own shows Fotivo's list and stays as it is.
    shownActions = &ActionsOfMode(settings, settings.connectionMode);
    SendMessageW(modeCombo, CB_SETCURSEL, ModeItem(settings.connectionMode), 0);
    FillActionRows();
    LayoutSettingsDialog();
    return true;
}

bool CSettingsDialog::OnCommand(int id, int notifyCode) {
    switch (id) {
    case ID_EDIT_ACTION:
        OnEditAction();
        return true;
    case ID_ADD_ACTION:
    case IDC_ADD_ACTION:
        OnAddAction();
        return true;
    case ID_DELETE_ACTION:
        OnDeleteAction();
        return true;
    case IDC_MODE:
        if (notifyCode != CBN_SELCHANGE)
            return false;
        OnModeChanged();
        return true;
    case IDC_ALERT_SERVICE:
        // At once, so that Send test posts in the format chosen.
        if (notifyCode != CBN_SELCHANGE)
            return false;
        if (LRESULT chosen = SendMessageW(Item(IDC_ALERT_SERVICE), CB_GETCURSEL, 0, 0); chosen >= 0)
            settings.alertService = static_cast<AlertService>(chosen);
        return true;
    case IDC_SAVE_ACTIONS:
        SaveActionSettings();
        return true;
    case IDC_LOAD_ACTIONS:
        LoadActionSettings();
        return true;
    case IDC_SEND_TEST_ALERT:
        OnSendTestAlert();
        return true;
    case IDC_BROWSE_JOURNAL_FOLDER:
        OnBrowseJournalFolder();
        return true;
    case IDC_STANDARD_ACTIONS:
        OnStandardActions();
        return true;
    case IDC_FIND_ADAPTER:
        OnFindAdapter();
        return true;
    default:
        return Dialog::OnCommand(id, notifyCode);
    }
}

bool CSettingsDialog::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.idFrom != IDC_ACTION_LIST)
        return false;
    switch (header.code) {
    case NM_RCLICK:
        OnActionListRightClick(reinterpret_cast<const NMITEMACTIVATE&>(header));
        break;
    case NM_DBLCLK:
        OnActionListDoubleClick(reinterpret_cast<const NMITEMACTIVATE&>(header));
        break;
    default:
        return false;
    }
    result = 0;
    return true;
}

void CSettingsDialog::OnSize(UINT, int, int) {
    LayoutSettingsDialog();
}

void CSettingsDialog::OnGetMinMaxInfo(MINMAXINFO& info) {
    RECT list;
    if (!GetControlRect(IDC_ACTION_LIST, list))
        return;
    info.ptMinTrackSize.x = 4 * list.top;
    info.ptMinTrackSize.y = 5 * list.top / 2;
}

void CSettingsDialog::LayoutSettingsDialog() {
    ListLayout layout;
    if (!LayOutListAboveButton(*this, IDC_ACTION_LIST, IDC_ADD_ACTION, layout))
        return;
    const int width = layout.width;
    const int height = layout.height;
    const int margin = layout.margin;

    RECT button;
    for (int id : {IDC_LOAD_ACTIONS, IDC_SAVE_ACTIONS, IDC_STANDARD_ACTIONS}) {
        if (GetControlRect(id, button))
            SetControlRect(id, MovedTo(button, button.right, height - margin));
    }
    int okRight = width - margin;
    if (GetControlRect(IDCANCEL, button)) {
        RECT moved = MovedTo(button, width - margin, height - margin);
        SetControlRect(IDCANCEL, moved);
        okRight = moved.left - margin;
    }
    if (GetControlRect(IDOK, button))
        SetControlRect(IDOK, MovedTo(button, okRight, height - margin));
    SetControlRect(IDC_ACTION_LIST, layout.list);
    InvalidateRect(Handle(), nullptr, TRUE);
}

bool CSettingsDialog::IsShownIndex(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < shownActions->size();
}

void CSettingsDialog::FillActionRows() {
    SendMessageW(actionList, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < shownActions->size(); ++i)
        InsertActionRow(static_cast<int>(i));
}

void CSettingsDialog::InsertActionRow(int index) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = RowCount(actionList);
    item.pszText = const_cast<wchar_t*>((*shownActions)[index].name.c_str());
    SendMessageW(actionList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    FillActionRow(index);
}

void CSettingsDialog::FillActionRow(int index) {
    if (!IsShownIndex(index) || index >= RowCount(actionList))
        return;
    CPhotoBoothAction& action = (*shownActions)[index];
    SetRowText(actionList, index, 0, action.name);
    SetRowText(actionList, index, 1, ReaderStateName(action.state));
    SetRowText(actionList, index, 2, action.isRegEx ? L"RegEx: " + action.pattern : action.pattern);
    SetRowText(actionList, index, 3, action.Describe());
}

void CSettingsDialog::OnActionListRightClick(const NMITEMACTIVATE& click) {
    selectedIndex = click.iItem;
    if (!IsShownIndex(selectedIndex))
        return;
    UniqueMenu menu(CreatePopupMenu());
    if (!menu)
        return;
    AppendMenuW(menu.Get(), MF_STRING, ID_EDIT_ACTION, L"Edit action...");
    AppendMenuW(menu.Get(), MF_STRING, ID_ADD_ACTION, L"Add action...");
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.Get(), MF_STRING, ID_DELETE_ACTION, L"Delete action");
    RECT list;
    GetWindowRect(actionList, &list);
    TrackPopupMenu(menu.Get(), TPM_RIGHTBUTTON, list.left + click.ptAction.x, list.top + click.ptAction.y, 0,
                   Handle(), nullptr);
}

void CSettingsDialog::OnActionListDoubleClick(const NMITEMACTIVATE& click) {
    selectedIndex = click.iItem;
    if (IsShownIndex(selectedIndex))
        OnEditAction();
}

void CSettingsDialog::OnEditAction() {
    UpdateData(true);
    if (!IsShownIndex(selectedIndex))
        return;
    CEditActionDialog edit(Handle(), settings.alwaysIdle);
    edit.connectionMode = settings.connectionMode;
    edit.action = (*shownActions)[selectedIndex];
    if (edit.DoModal() != IDOK)
        return;
    (*shownActions)[selectedIndex] = edit.action;
    FillActionRow(selectedIndex);
}

void CSettingsDialog::OnAddAction() {
    // The registry keeps no more than this many actions of a mode: more would be lost at exit.
    if (shownActions->size() >= kMaxActions) {
        ShowMessageBox(Handle(),
                       L"At most " + std::to_wstring(kMaxActions) +
                           L" actions can be stored per mode. Delete an action before adding another.",
                       MB_OK | MB_ICONWARNING);
        return;
    }
    UpdateData(true);
    CEditActionDialog edit(Handle(), settings.alwaysIdle);
    edit.connectionMode = settings.connectionMode;
    edit.isEdit = false;
    if (edit.DoModal() != IDOK)
        return;
    shownActions->push_back(edit.action);
    InsertActionRow(static_cast<int>(shownActions->size()) - 1);
}

// The way of working chosen there is the dialog's too: the actions work only with it. The list is
// replaced only when the operator says so, told how many actions go.
void CSettingsDialog::OnStandardActions() {
    // As for Add action...: a field that fails its check is reported and the dialog goes on.
    UpdateData(true);
    CStandardActionsDialog standard(Handle(), settings.connectionMode, settings.alwaysIdle,
                                    PriceDecimalPlaces());
    if (standard.DoModal() != IDOK)
        return;
    if (!shownActions->empty()) {
        const std::size_t going = shownActions->size();
        const std::wstring question =
            L"Replace the " + (going == 1 ? std::wstring(L"action") : std::to_wstring(going) + L" actions") +
            L" of " + PhotoBoothAppOf(settings.connectionMode).modeName + L" with the " +
            std::to_wstring(standard.actions.size()) + L" standard actions?\n\n" +
            (going == 1 ? L"The action now in the list is deleted."
                        : L"The actions now in the list are deleted.");
        if (ShowMessageBox(Handle(), question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    *shownActions = standard.actions;
    settings.alwaysIdle = standard.selectionFirst;
    CheckDlgButton(Handle(), IDC_ALWAYS_IDLE, settings.alwaysIdle ? BST_CHECKED : BST_UNCHECKED);
    FillActionRows();
}

void CSettingsDialog::OnDeleteAction() {
    if (!IsShownIndex(selectedIndex))
        return;
    const std::wstring question =
        L"Are you sure you want to delete action:\n\"" + (*shownActions)[selectedIndex].name + L"\"";
    if (ShowMessageBox(Handle(), question, MB_YESNO) != IDYES)
        return;
    shownActions->erase(shownActions->begin() + selectedIndex);
    SendMessageW(actionList, LVM_DELETEITEM, selectedIndex, 0);
}

void CSettingsDialog::OnModeChanged() {
    const int item = static_cast<int>(SendMessageW(modeCombo, CB_GETCURSEL, 0, 0));
    settings.connectionMode = ModeOfItem(item);
    shownActions = &ActionsOfMode(settings, settings.connectionMode);
    FillActionRows();
}

void CSettingsDialog::SaveActionSettings() {
    UpdateData(true); // a field that fails its check is reported; the save goes on
    FileDialogRequest request;
    request.owner = Handle();
    request.save = true;
    request.filter = kActionSettingsFilter;
    request.title = L"Save Action Settings";
    std::optional<std::wstring> path = ShowFileDialog(request);
    if (!path)
        return;
    // The file dialog asked about the name as typed; a file under the name with ".xml" appended
    // is not replaced without asking either.
    const std::wstring file = ActionSettingsFileName(*path);
    if (file != *path && FileExists(file) &&
        ShowMessageBox(Handle(), file + L" already exists.\nDo you want to replace it?",
                       MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    Outcome saved = cassivo::SaveActionSettings(*path, settings, AppVersion());
    if (!saved.succeeded)
        ShowMessageBox(Handle(), saved.message, MB_OK | MB_ICONERROR);
}

void CSettingsDialog::LoadActionSettings() {
    UpdateData(true); // a field that fails its check is reported; the load goes on
    FileDialogRequest request;
    request.owner = Handle();
    request.filter = kActionSettingsFilter;
    request.title = L"Load Action Settings";
    std::optional<std::wstring> path = ShowFileDialog(request);
    if (!path)
        return;
    Outcome loaded = cassivo::LoadActionSettings(*path, settings);
    if (!loaded.succeeded) {
        ShowMessageBox(Handle(), loaded.message, MB_OK | MB_ICONERROR);
        UpdateData(false);
        return;
    }
    SendMessageW(modeCombo, CB_SETCURSEL, ModeItem(settings.connectionMode), 0);
    UpdateData(false);
    OnModeChanged();
    // The actions are listed before the operator reads which of them will never run.
    if (!loaded.message.empty())
        ShowMessageBox(Handle(), loaded.message, MB_OK | MB_ICONWARNING);
}

} // namespace cassivo
