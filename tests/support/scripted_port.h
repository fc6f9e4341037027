// A serial port played by the test, on a real reader thread: it answers the handshake as an
// adapter does, takes lines to hand to the session, can hold the reader thread inside a read or a
// write until the test lets it go, fail a write as an unplugged adapter's port does, or send
// without pause as an adapter that babbles.
#pragma once

#include "link/serial_port.h"
#include "support/lent_port.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cassivo::testing {

class ScriptedPort : public SerialPort {
public:
    bool Write(const std::wstring& text) override {
        std::unique_lock<std::mutex> guard(lock);
        if (!open)
            return false;
        std::string command(text.begin(), text.end() - (text.ends_with(L"\n") ? 1 : 0));
        written.push_back(command);
        if (holdWrites) {
            insideWrite = true;
            changed.notify_all();
            changed.wait(guard, [this] { return !holdWrites; });
            insideWrite = false;
        }
        if (unplugged) {
            CloseLocked();
            return false;
        }
        if (command == "V")
            Queue("v,3.0.4.2,test");
        else if (command == "H")
            Queue("h,2.1,test");
        return true;
    }
    bool ReadByte(std::uint8_t& byte) override {
        std::unique_lock<std::mutex> guard(lock);
        if (holdReads) {
            insideRead = true;
            changed.notify_all();
            changed.wait(guard, [this] { return !holdReads; });
            insideRead = false;
        }
        if (!open)
            return false;
        if (!incoming.empty()) {
            byte = static_cast<std::uint8_t>(incoming.front());
            incoming.pop_front();
            return true;
        }
        if (flood.empty())
            return false;
        byte = static_cast<std::uint8_t>(flood[floodAt++ % flood.size()]);
        return true;
    }
    bool IsOpen() const override {
        std::lock_guard<std::mutex> guard(lock);
        return open;
    }
    bool Close() override {
        std::lock_guard<std::mutex> guard(lock);
        return CloseLocked();
    }
    std::wstring GetName() const override { return L"COM1"; }

    // The next read, or the next write, waits until Release.
    void HoldReads() {
        Set([this] { holdReads = true; });
    }
    void HoldWrites() {
        Set([this] { holdWrites = true; });
    }
    // Writes fail from now on and close the port, as when the adapter is pulled out.
    void Unplug() {
        Set([this] { unplugged = true; });
    }
    void Release() {
        Set([this] { holdReads = holdWrites = false; });
    }
    // From now on a read that finds no line waiting gets the next byte of bytes, repeated without
    // end; empty bytes end the flood.
    void Flood(const std::string& bytes) {
        Set([&] {
            flood = bytes;
            floodAt = 0;
        });
    }
    // A line from the adapter, for the reader thread's next read.
    void Arrive(const std::string& line) {
        Set([&] { Queue(line); });
    }
    // How many of the lines written so far are command.
    int WrittenCount(const std::string& command) const {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(std::count(written.begin(), written.end(), command));
    }
    // Waits until the reader thread is held inside a read or a write.
    void WaitUntilHeld() {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return insideRead || insideWrite; });
    }
    bool Closed() const {
        std::lock_guard<std::mutex> guard(lock);
        return !open;
    }
    std::thread::id ClosedBy() const {
        std::lock_guard<std::mutex> guard(lock);
        return closedBy;
    }

private:
    template <typename Change> void Set(Change change) {
        std::lock_guard<std::mutex> guard(lock);
        change();
        changed.notify_all();
    }
    void Queue(const std::string& line) {
        incoming.insert(incoming.end(), line.begin(), line.end());
        incoming.push_back('\n');
    }
    bool CloseLocked() {
        bool was = open;
        if (was)
            closedBy = std::this_thread::get_id();
        open = false;
        return was;
    }

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<char> incoming;
    std::string flood;
    std::size_t floodAt = 0;
    std::vector<std::string> written;
    bool open = true;
    bool holdReads = false;
    bool holdWrites = false;
    bool insideRead = false;
    bool insideWrite = false;
    bool unplugged = false;
    std::thread::id closedBy;
};

} // namespace cassivo::testing
