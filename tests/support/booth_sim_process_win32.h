// Runs tools/booth-sim for a Win32 test: started with CreateProcessW, its standard input a pipe
// that the test writes commands to, its log file in the temporary folder. Ended with "quit" and,
// failing that, terminated.
#pragma once

#include "platform/clock.h"
#include "platform/text.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cassivo::testing {

class BoothSimProcess {
public:
    // simPath: booth-sim.exe, a Windows path or a path of the Linux build tree (reached through
    // Wine's drive Z:).
    BoothSimProcess(const std::wstring& simPath, std::vector<std::wstring> args) {
        static std::atomic<int> counter = 0;
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        logPath = std::wstring(folder) + L"booth-sim-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++counter) + L".log";
        args.push_back(L"--log");
        args.push_back(logPath);

        std::wstring commandLine = QuoteArgument(WindowsPath(simPath));
        for (const std::wstring& arg : args)
            commandLine += L" " + QuoteArgument(arg);

        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE inputRead = nullptr;
        if (!CreatePipe(&inputRead, &inputWrite, &inheritable, 0))
            return;
        SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inputRead;
        startup.hStdOutput = InheritableCopy(GetStdHandle(STD_OUTPUT_HANDLE));
        startup.hStdError = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
        PROCESS_INFORMATION info{};
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &info)) {
            process = info.hProcess;
            processId = info.dwProcessId;
            CloseHandle(info.hThread);
        }
        CloseHandle(inputRead);
        for (HANDLE copy : {startup.hStdOutput, startup.hStdError})
            if (copy != nullptr)
                CloseHandle(copy);
    }

    ~BoothSimProcess() {
        Stop();
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(logPath), ignored);
    }

    BoothSimProcess(const BoothSimProcess&) = delete;
    BoothSimProcess& operator=(const BoothSimProcess&) = delete;

    bool Started() const { return process != nullptr; }
    DWORD ProcessId() const { return processId; }

    // Polls until the log holds a line ending in fragment; false at the deadline or when
    // booth-sim has exited.
    bool WaitForLogLine(const std::wstring& fragment,
                        std::chrono::milliseconds timeout = std::chrono::seconds{20}) {
        constexpr std::chrono::milliseconds kPollStep{20};
        const std::chrono::milliseconds deadline = SystemClock().Now() + timeout;
        while (true) {
            if (HasLogLine(fragment))
                return true;
            if (process == nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ||
                SystemClock().Now() > deadline)
                return HasLogLine(fragment);
            Sleep(static_cast<DWORD>(kPollStep.count()));
        }
    }

    bool HasLogLine(const std::wstring& fragment) const {
        std::wistringstream lines(Log());
        for (std::wstring line; std::getline(lines, line);)
            if (line.ends_with(fragment))
                return true;
        return false;
    }

    std::wstring Log() const {
        std::ifstream in(std::filesystem::path(logPath), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return Utf8ToWide(bytes.str());
    }

    // One line for booth-sim's standard input.
    bool Input(const std::wstring& line) {
        std::string bytes = WideToUtf8(line) + "\n";
        DWORD written = 0;
        return inputWrite != nullptr &&
               WriteFile(inputWrite, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }

    // How long Stop waits for booth-sim to end.
    static constexpr std::chrono::milliseconds kStopWait = std::chrono::seconds{10};
    // Asks booth-sim to quit and waits for it; true when it ended by itself with exit code 0.
    bool Stop() {
        if (process == nullptr)
            return false;
        Input(L"quit");
        CloseHandle(inputWrite);
        inputWrite = nullptr;
        DWORD exitCode = 1;
        bool ended = WaitForSingleObject(process, static_cast<DWORD>(kStopWait.count())) == WAIT_OBJECT_0;
        if (!ended)
            TerminateProcess(process, 1);
        else
            GetExitCodeProcess(process, &exitCode);
        CloseHandle(process);
        process = nullptr;
        return ended && exitCode == 0;
    }

private:
    static std::wstring WindowsPath(std::wstring path) {
        if (path.starts_with(L"/"))
            path = L"Z:" + path;
        for (wchar_t& c : path)
            if (c == L'/')
                c = L'\\';
        return path;
    }

    // The quoting that CommandLineToArgvW and the C run-time undo.
    static std::wstring QuoteArgument(const std::wstring& arg) {
        std::wstring quoted = L"\"";
        std::size_t backslashes = 0;
        for (wchar_t c : arg) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            quoted += c;
        }
        quoted.append(backslashes * 2, L'\\');
        return quoted + L"\"";
    }

    static HANDLE InheritableCopy(HANDLE handle) {
        HANDLE copy = nullptr;
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
            !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
            return nullptr;
        return copy;
    }

    std::wstring logPath;
    HANDLE process = nullptr;
    DWORD processId = 0;
    HANDLE inputWrite = nullptr;
};

} // namespace cassivo::testing
