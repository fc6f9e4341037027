#include "ui/main_window.h"

#include "alerts/daily_report.h"
#include "alerts/http_post.h"
#include "alerts/notification_address.h"
#include "controller/alert_watch.h"
#include "journal/journal_file.h"
#include "journal/journal_names.h"
#include "link/diagnostic_log.h"
#include "platform/text.h"
#include "settings/journal_folder_text.h"
#include "settings/registry_key.h"
#include "settings/run_record.h"
#include "settings/settings_password.h"
#include "ui/about_dialog.h"
#include "ui/app_version.h"
#include "ui/help_file.h"
#include "ui/list_layout.h"
#include "ui/message_box.h"
#include "ui/password_dialog.h"
#include "ui/rect_geometry.h"
#include "ui/resource.h"
#include "ui/running_instance.h"
#include "ui/sales_summary_dialog.h"
#include "ui/settings_dialog.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace cassivo {

namespace {

constexpr UINT_PTR kTickTimer = 0;
// With instant reaction, the timer that reads the photo booth window again between ticks, until
// the system has shown that it tells of changed window texts.
constexpr UINT_PTR kWatchTimer = 1;

constexpr wchar_t kPasswordNotStoredMessage[] =
    L"The settings password could not be stored. The settings keep their previous password.";
constexpr wchar_t kAddressNotStoredMessage[] =
    L"The notification address could not be stored. Alerts go to the previous address.";
constexpr wchar_t kHeartbeatNotStoredMessage[] =
    L"The heartbeat address could not be stored. The heartbeat goes to the previous address.";

// The booth's name in alerts when the operator gave none.
std::wstring ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &length) ? std::wstring(name, length) : L"Cassivo";
}

// The booth's files in the journal folder of the settings; in the default folder while the one set
// cannot be used (a registry edited by hand).
JournalFiles JournalFilesOf(const Settings& settings) {
    bool usable = !settings.journalFolder.empty() && JournalFolderProblem(settings.journalFolder).empty();
    return JournalFiles(usable ? std::filesystem::path(settings.journalFolder) : JournalFolder(),
                        BoothFileName(settings.boothName.empty() ? ComputerName() : settings.boothName));
}

// The main window that reacts to changed window texts; the system's callback has no other way to
// reach it. One main window per process.
CCassivoDlg* textWatcher = nullptr;

// Called on the window's thread, from its message loop, whenever a window of another process
// changes its text (a caption, a static text).
void CALLBACK OnWindowTextChanged(HWINEVENTHOOK, DWORD, HWND, LONG objectId, LONG, DWORD, DWORD) {
    if (objectId == OBJID_WINDOW && textWatcher != nullptr)
        textWatcher->OnOtherWindowTextChanged(true);
}

} // namespace

CCassivoDlg::CCassivoDlg(std::wstring settingsKeyPath, Desktop& desktop, Clock& clock)
    : Dialog(IDD_CASSIVO_DIALOG),
      mainIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))), session(clock),
      settingsKeyPath(std::move(settingsKeyPath)), controller(session, settings, desktop, clock, view) {}

bool CCassivoDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    view.Attach(Handle());
    logList.Attach(Item(IDC_LOG_LIST), controller.Log());
    // The reader thread's change notice, once until this thread has taken it: a burst of lines is
    // one look at the reader.
    auto readerNoticed = std::make_shared<std::atomic<bool>>(false);
    session.SetChangeNotice([queue = Queue(), readerNoticed, this] {
        if (!readerNoticed->exchange(true))
            queue->Post([this, readerNoticed] {
                readerNoticed->store(false);
                if (controller.OnReaderChange())
                    RunEarlyTick();
            });
    });
    alerts.OnNotice([queue = Queue(), this] {
        queue->Post([this] { LogNotices(alerts.TakeNotices(), controller.Log()); });
    });

    if (HMENU systemMenu = GetSystemMenu(Handle(), FALSE)) {
        const wchar_t* text = nullptr;
        int length = LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, reinterpret_cast<LPWSTR>(&text), 0);
        if (length > 0) {
            std::wstring aboutItem(text, static_cast<std::size_t>(length));
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutItem.c_str());
        }
        length =
            LoadStringW(GetModuleHandleW(nullptr), IDS_SALES_SUMMARY, reinterpret_cast<LPWSTR>(&text), 0);
        if (length > 0)
            AppendMenuW(systemMenu, MF_STRING, IDM_SALES_SUMMARY,
                        std::wstring(text, static_cast<std::size_t>(length)).c_str());
    }

    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(mainIcon));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(mainIcon));

    settings = Settings{};
    std::unique_ptr<RegistryKey> key = CurrentUserRegistryKey(settingsKeyPath);
    LoadSettings(*key, settings);
    debugLevel = settings.debugLevel;
    unexpectedEnd = BeginRun(*key, Utf8ToWide(FormatWallTime(LocalWallTimeNow())));
    runSeenAt = SystemClock().Now();
    startedAt = runSeenAt;
    if (unexpectedEnd)
        controller.Log().AddLogLine(L"Cassivo did not end through a close the last time" +
                                    (unexpectedEnd->lastSeen.empty()
                                         ? std::wstring()
                                         : L": it was last seen running at " + unexpectedEnd->lastSeen));
    OpenJournal();
    StartAlerts(*key);

    LayoutMainWindow();
    MarkRunningInstanceWindow(Handle(), settingsKeyPath);

    if (settings.startupMinimized) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (GetWindowPlacement(Handle(), &placement)) {
            placement.showCmd = SW_SHOWMINIMIZED;
            SetWindowPlacement(Handle(), &placement);
        }
    }

    SetTimer(Handle(), kTickTimer, static_cast<UINT>(kTickPeriod.count()), nullptr);
    if (controller.Schedule().Instant())
        WatchWindowTexts();
    return true;
}

// The photo booth window is read again every watch period, and the system is asked to say when a
// window's text changes. Once it has said so of the photo booth's own status, it evidently does
// (Windows does; Wine 8 does not), and the reading every watch period stops.
void CCassivoDlg::WatchWindowTexts() {
    textWatcher = this;
    textHook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, OnWindowTextChanged,
                               0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    SetTimer(Handle(), kWatchTimer, static_cast<UINT>(kWatchPeriod.count()), nullptr);
}

void CCassivoDlg::OnOtherWindowTextChanged(bool toldBySystem) {
    if (!controller.BoothStatusChanged())
        return;
    if (toldBySystem)
        KillTimer(Handle(), kWatchTimer);
    RunEarlyTick();
}

bool CCassivoDlg::OnCommand(int id, int notifyCode) {
    switch (id) {
    case IDC_CONNECT_BUTTON:
        controller.OnConnect();
        return true;
    case IDC_SETTINGS_BUTTON:
        OnSettingsButton();
        return true;
    case IDC_HELP_BUTTON:
        OnHelpButton();
        return true;
    default:
        return Dialog::OnCommand(id, notifyCode);
    }
}

void CCassivoDlg::OnTimer(UINT_PTR id) {
    if (id == kTickTimer) {
        MarkRunning();
        controller.OnTimer();
        WatchForAlerts(alerts, controller, session, settings, journal ? &*journal : nullptr,
                       SystemClock().Now());
        if (heartbeat)
            WatchHeartbeat(*heartbeat, controller, session, journal ? &*journal : nullptr);
        TellStartAfterUnexpectedEnd();
        if (controller.ReadyToClose())
            CloseNow();
    } else if (id == kWatchTimer) {
        OnOtherWindowTextChanged(false);
    }
}

// Otherwise the tick closes the window once the payment in hand has ended. While a dialog is open
// (the setup program, the Restart Manager or Windows asks), the main window cannot end before it:
// it ends now as cancelled, and the ticks go on until the payment in hand has ended.
void CCassivoDlg::OnCancel() {
    bool now = controller.RequestClose();
    EndDialogsOpen();
    if (now)
        CloseNow();
}

void CCassivoDlg::CloseNow() {
    // One opened while the payment in hand was finished.
    EndDialogsOpen();
    EndDialog(IDCANCEL);
}

void CCassivoDlg::EndDialogsOpen() {
    for (const std::wstring& caption : EndWindowsAbove())
        controller.Log().AddLogLine(L"Cassivo closes: the window '" + caption +
                                    L"' was open and is closed as cancelled; its changes are not kept");
}

// Setting the tick's timer again starts its second anew: the next regular tick comes a second
// after this one.
void CCassivoDlg::RunEarlyTick() {
    SetTimer(Handle(), kTickTimer, static_cast<UINT>(kTickPeriod.count()), nullptr);
    controller.OnTimer(Tick::Early);
}

void CCassivoDlg::OnSize(UINT type, int, int) {
    // A minimised window has no client area to lay out; restoring it lays it out again.
    if (type != SIZE_MINIMIZED)
        LayoutMainWindow();
}

void CCassivoDlg::OnGetMinMaxInfo(MINMAXINFO& info) {
    RECT list;
    if (!GetControlRect(IDC_LOG_LIST, list))
        return;
    info.ptMinTrackSize.x = 3 * list.top;
    info.ptMinTrackSize.y = 2 * list.top;
}

void CCassivoDlg::LayoutMainWindow() {
    ListLayout layout;
    if (!LayOutListAboveButton(*this, IDC_LOG_LIST, IDC_SETTINGS_BUTTON, layout))
        return;
    const int width = layout.width;
    const int height = layout.height;
    const int margin = layout.margin;

    RECT button;
    int helpWidth = 0;
    if (GetControlRect(IDC_HELP_BUTTON, button)) {
        SetControlRect(IDC_HELP_BUTTON, MovedTo(button, width - margin, height - margin));
        helpWidth = Width(button);
    }
    if (GetControlRect(IDCANCEL, button))
        SetControlRect(IDCANCEL, MovedTo(button, width - 2 * margin - helpWidth, height - margin));
    for (int id : {IDC_DEVICE_INFO, IDC_MDB_STATUS, IDC_BOOTH_STATUS}) {
        RECT label;
        if (GetControlRect(id, label)) {
            label.right = width - margin;
            SetControlRect(id, label);
        }
    }
    SetControlRect(IDC_LOG_LIST, layout.list);
    InvalidateRect(Handle(), nullptr, TRUE);
}

// Once a minute the settings key says that this run is running, so that the next start can tell
// when a run that ended unexpectedly was last seen.
void CCassivoDlg::MarkRunning() {
    std::chrono::milliseconds now = SystemClock().Now();
    if (now - runSeenAt < std::chrono::minutes(1))
        return;
    runSeenAt = now;
    MarkRunSeen(*CurrentUserRegistryKey(settingsKeyPath), Utf8ToWide(FormatWallTime(LocalWallTimeNow())));
}

// Once a run, when the run before did not end through a close or left a payment open (a run of an
// earlier version kept no record of its end): once the journal has read its record (what the start
// closed is then known), or after a minute when its folder cannot be read.
void CCassivoDlg::TellStartAfterUnexpectedEnd() {
    if (startTold || !journal)
        return;
    JournalStart start = journal->Start();
    if (!start.read && SystemClock().Now() - startedAt < std::chrono::minutes(1))
        return;
    startTold = true;
    if (!unexpectedEnd && !start.closed)
        return;
    std::wstring closed = !start.read ? L"The journal folder could not be read yet to tell what was open then"
                          : start.closed
                              ? L"Payment " + std::to_wstring(*start.closed) +
                                    L", open then, is on record as lost with the adapter; check it "
                                    L"with the card processor"
                              : L"No payment was open then";
    alerts.StartedAgain(unexpectedEnd ? unexpectedEnd->lastSeen : L"", closed);
}

void CCassivoDlg::OnDestroy() {
    session.SetChangeNotice(nullptr);
    controller.Shutdown();
    UnmarkRunningInstanceWindow(Handle(), settingsKeyPath);
    if (textHook != nullptr)
        UnhookWinEvent(textHook);
    textHook = nullptr;
    textWatcher = nullptr;
    SaveSettings();
    MarkRunEnded(*CurrentUserRegistryKey(settingsKeyPath));
    // Rows still waiting for a locked month's file are in its pending file; one more try moves them.
    if (journal)
        journal->Finish();
}

void CCassivoDlg::OpenJournal() {
    JournalFiles files = JournalFilesOf(settings);
    // Rows that could not be numbered while the folder (a share) could not be read wait in the
    // default folder, on this PC, until a run reads the folder.
    std::filesystem::path parked = ParkedRowsFile(JournalFolder(), files.booth);
    journal.emplace(
        std::move(files), [this](const std::wstring& text) { controller.Log().AddLogLine(text); },
        LocalWallTimeNow, AppendDurably, std::move(parked));
    journal->OnNotice([queue = Queue(), this] { queue->Post([this] { journal->TellNotices(); }); });
    std::wstring problem = JournalFolderProblem(settings.journalFolder);
    if (!problem.empty())
        controller.Log().AddLogLine(L"The journal folder " + settings.journalFolder +
                                    L" in the settings cannot be used (" + problem +
                                    L"): payments are kept in " + journal->Folder().wstring());
    controller.AttachJournal(*journal);
}

// Alerts go to the address on record, in the format of the service chosen, naming the booth; an
// address that cannot be deciphered (set on another PC) is told once and leaves alerts off.
void CCassivoDlg::StartAlerts(RegistryKey& key) {
    std::optional<NotificationAddress> address =
        StoredAddress(settings.notificationAddress, key,
                      L"The notification address cannot be read on this PC: alerts are off until it is "
                      L"entered again in the settings");
    alerts.Configure(address, settings.alertService,
                     settings.boothName.empty() ? ComputerName() : settings.boothName,
                     std::chrono::minutes(settings.alertMinutes), PostHttpMessage);
    // The journal's own files: a changed folder or booth name applies to the journal from the next
    // start, and so to the report's figures.
    alerts.ConfigureReports(std::chrono::hours(settings.quietHours), ParseTimeOfDay(settings.dailyReportAt),
                            journal->Files());
    StartHeartbeat(key);
}

// The heartbeat goes on as it was while its address and minutes stay: a new one would call at once.
void CCassivoDlg::StartHeartbeat(RegistryKey& key) {
    std::optional<NotificationAddress> address =
        StoredAddress(settings.heartbeatAddress, key,
                      L"The heartbeat address cannot be read on this PC: the heartbeat is off until it is "
                      L"entered again in the settings");
    std::chrono::minutes every(settings.heartbeatMinutes);
    if (address == heartbeatAddress && every == heartbeatEvery)
        return;
    heartbeat.reset();
    heartbeatAddress = address;
    heartbeatEvery = every;
    if (!address)
        return;
    heartbeat = std::make_unique<Heartbeat>(*address, every, [](const NotificationAddress& to) {
        HttpMessage call;
        call.method = "GET";
        call.path = to.path;
        return PostHttpMessage(to, call);
    });
    heartbeat->OnNotice([queue = Queue(), this] {
        queue->Post([this] { LogNotices(heartbeat->TakeNotices(), controller.Log()); });
    });
}

// An address stored enciphered; none when none is stored, and none, told once, when it cannot be
// deciphered on this PC (it was set on another one) or read.
std::optional<NotificationAddress> CCassivoDlg::StoredAddress(const std::wstring& stored, RegistryKey& key,
                                                              const wchar_t* unreadable) {
    if (stored.empty())
        return std::nullopt;
    std::optional<NotificationAddress> address;
    if (std::optional<std::wstring> plain = DecipherPassword(stored, key))
        address = ParseNotificationAddress(*plain).address;
    if (!address)
        controller.Log().AddLogLine(unreadable);
    return address;
}

// An address typed in the settings, enciphered into stored (empty: none); one that cannot be
// enciphered keeps the one on record, and the operator is told.
void CCassivoDlg::StoreAddress(const std::wstring& typed, RegistryKey& key, std::wstring& stored,
                               const wchar_t* notStored) {
    std::wstring enciphered = typed.empty() ? L"" : EncipherPassword(typed, key);
    if (enciphered.empty() && !typed.empty())
        ShowMessageBox(Handle(), notStored, MB_OK | MB_ICONERROR);
    else
        stored = enciphered;
}

void CCassivoDlg::SaveSettings() {
    std::unique_ptr<RegistryKey> key = CurrentUserRegistryKey(settingsKeyPath);
    cassivo::SaveSettings(*key, settings);
}

bool CCassivoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != IDM_ABOUTBOX && (wParam & 0xFFF0) != IDM_SALES_SUMMARY)
            return false;
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return true;
    case WM_PAINT:
        return OnPaint();
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(mainIcon);
        return true;
    case WM_HELP:
        OnHelpButton();
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        // Windows ends the program without destroying its window, within about 5 s from now: the
        // adapter is let go (its stop sequence ends any session still open without a sale, in half
        // a second, 3 s at most), the session's last events go to the journal, and the settings and
        // the journal's waiting rows are kept now, each wait bounded so that all fit.
        if (wParam) {
            session.SetChangeNotice(nullptr);
            controller.Shutdown();
            SaveSettings();
            MarkRunEnded(*CurrentUserRegistryKey(settingsKeyPath));
            if (journal)
                journal->Finish(std::chrono::milliseconds(1500));
            FlushDiagnosticLog(std::chrono::milliseconds(500));
        }
        return true;
    default:
        return false;
    }
}

void CCassivoDlg::OnSysCommand(UINT command, LPARAM) {
    if ((command & 0xFFF0) == IDM_SALES_SUMMARY) {
        CSalesSummaryDlg summary(Handle(), journal->Files(), CSalesSummaryDlg::DateOf(LocalWallTimeNow()),
                                 Queue());
        summary.DoModal();
        return;
    }
    CAboutDlg about(Handle());
    about.DoModal();
}

bool CCassivoDlg::OnPaint() {
    if (!IsIconic(Handle()))
        return false;
    PAINTSTRUCT paint;
    HDC context = BeginPaint(Handle(), &paint);
    SendMessageW(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
    RECT client;
    GetClientRect(Handle(), &client);
    int iconWidth = GetSystemMetrics(SM_CXICON);
    int iconHeight = GetSystemMetrics(SM_CYICON);
    DrawIcon(context, (Width(client) - iconWidth + 1) / 2, (Height(client) - iconHeight + 1) / 2, mainIcon);
    EndPaint(Handle(), &paint);
    return true;
}

void CCassivoDlg::OnHelpButton() {
    OpenHelpFile(HelpFilePath(ExecutablePath()));
}

void CCassivoDlg::OnSettingsButton() {
    std::unique_ptr<RegistryKey> key = CurrentUserRegistryKey(settingsKeyPath);
    std::wstring currentPassword;
    Outcome allowed = CheckSettingsPassword(
        settings, *key,
        [this](std::wstring& entered) {
            CPasswordDialog prompt(Handle());
            if (prompt.DoModal() != IDOK)
                return false;
            entered = prompt.password;
            return true;
        },
        currentPassword);
    if (!allowed.succeeded) {
        if (!allowed.message.empty())
            ShowMessageBox(Handle(), allowed.message, MB_OK | MB_ICONERROR);
        return;
    }

    CSettingsDialog dialog(Handle(), Queue());
    dialog.settings = settings;
    dialog.settingsPassword = currentPassword;
    dialog.savedAddress = DecipherPassword(settings.notificationAddress, *key).value_or(L"");
    dialog.notificationAddress = MaskedNotificationAddress(dialog.savedAddress);
    dialog.savedHeartbeat = DecipherPassword(settings.heartbeatAddress, *key).value_or(L"");
    dialog.heartbeatAddress = MaskedNotificationAddress(dialog.savedHeartbeat);
    dialog.defaultBoothName = ComputerName();
    dialog.defaultJournalFolder = JournalFolder().wstring();
    dialog.mainReader = [this] { return session.Snapshot(); };
    dialog.holdReconnect = [this](bool held) { controller.HoldReconnect(held); };
    if (dialog.DoModal() != IDOK)
        return;

    // The tick takes the accepted settings from its next run on.
    Settings accepted = dialog.settings;
    accepted.debugLevel = settings.debugLevel;
    accepted.settingsPassword = settings.settingsPassword;
    accepted.notificationAddress = settings.notificationAddress;
    accepted.heartbeatAddress = settings.heartbeatAddress;
    settings = std::move(accepted);
    if (!StoreSettingsPassword(dialog.settingsPassword, *key, settings.settingsPassword))
        ShowMessageBox(Handle(), kPasswordNotStoredMessage, MB_OK | MB_ICONERROR);
    if (dialog.AddressChanged())
        StoreAddress(dialog.notificationAddress, *key, settings.notificationAddress,
                     kAddressNotStoredMessage);
    if (dialog.HeartbeatChanged())
        StoreAddress(dialog.heartbeatAddress, *key, settings.heartbeatAddress, kHeartbeatNotStoredMessage);
    StartAlerts(*key);
    JournalFiles files = JournalFilesOf(settings);
    if (files != journal->Files())
        controller.Log().AddLogLine(L"The payment journal goes on in " + files.folder.wstring() +
                                    L" as booth " + Utf8ToWide(files.booth) + L" when Cassivo starts again");
    // Kept at once, so that a booth switched off without closing the program keeps them too.
    SaveSettings();
}

} // namespace cassivo
