// mdb-sim started as a child process for a test: its pty linked as a COM port, its standard
// input open for commands, its transcript in a temporary file.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef CASSIVO_MDB_SIM
#error "CASSIVO_MDB_SIM must name the mdb-sim executable"
#endif

namespace cassivo::testing {

class MdbSimProcess {
public:
    MdbSimProcess(const std::filesystem::path& link, std::vector<std::string> arguments = {}) : link(link) {
        std::random_device random;
        transcript =
            std::filesystem::temp_directory_path() / ("mdb-sim-" + std::to_string(random()) + ".txt");
        arguments.insert(arguments.begin(), {CASSIVO_MDB_SIM, "--quiet", "--link", link.string(),
                                             "--transcript", transcript.string()});
        int input[2];
        if (::pipe(input) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(input[0], 0);
            ::close(input[0]);
            ::close(input[1]);
            std::vector<char*> argv;
            for (std::string& a : arguments)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(input[0]);
        stdinFd = input[1];
        WaitFor([&] { return std::filesystem::is_symlink(link); });
    }
    ~MdbSimProcess() {
        Command("quit");
        if (stdinFd >= 0)
            ::close(stdinFd);
        if (pid > 0) {
            int status;
            for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
        std::error_code ignored;
        std::filesystem::remove(transcript, ignored);
    }
    MdbSimProcess(const MdbSimProcess&) = delete;
    MdbSimProcess& operator=(const MdbSimProcess&) = delete;

    void Command(const std::string& command) {
        std::string line = command + "\n";
        if (stdinFd >= 0)
            (void)!::write(stdinFd, line.data(), line.size());
    }

    // The lines the PC sent ("< ") and the replies ("> "), in order, without time stamps.
    std::vector<std::string> Transcript(char direction = '<') const {
        std::vector<std::string> lines;
        std::ifstream in(transcript);
        std::string line;
        while (std::getline(in, line)) {
            size_t space = line.find(' ');
            if (space != std::string::npos && line.size() > space + 2 && line[space + 1] == direction)
                lines.push_back(line.substr(space + 3));
        }
        return lines;
    }
    int Count(const std::string& sent) const {
        int n = 0;
        for (const std::string& line : Transcript())
            n += line == sent;
        return n;
    }

    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds{10}) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    std::filesystem::path link;
    std::filesystem::path transcript;
    pid_t pid = -1;
    int stdinFd = -1;
};

} // namespace cassivo::testing
