// bench-timeline: latencies from the time-stamped lines that the adapter simulator (its
// transcript) and the photo booth (booth-sim's log, or the native benchmark's in the same format)
// write, for the native run and the run under Wine alike.
//
//   bench-timeline latency TRANSCRIPT BOOTH_LOG
//     ready_request:    the photo booth shows "Ready" -> the next vend request on the wire
//     approval_accepted: the first approval of that vend on the wire -> "Payment accepted" at the
//                        photo booth
//   bench-timeline startup TRANSCRIPT BOOTH_LOG LAUNCH_TIME...
//     for each time the program was started ("HH:MM:SS.mmm"):
//     first_handshake: start -> the next handshake command "V" on the wire (the first scan)
//     first_command:   start -> the next command at the photo booth, sent by an action on the
//                      first photo booth status that the program read
//
// Each figure is printed as NAME_n, NAME_p50, NAME_p95 and NAME_max in milliseconds.
#include "wall_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using cassivo::bench::OnTimeline;
using cassivo::bench::ParseTimeOfDay;

namespace {

// No time: a file without a time stamp, an event not seen yet.
constexpr std::chrono::milliseconds kNone{-1};

enum class Kind { Ready, Request, Approval, Accepted, Handshake, BoothCommand };

struct Event {
    std::chrono::milliseconds at;
    Kind kind;
};

bool Contains(const std::string& line, const char* text) {
    return line.find(text) != std::string::npos;
}

// The events of one file; reference anchors the timeline (see OnTimeline).
void ReadEvents(const std::string& path, std::chrono::milliseconds reference, std::vector<Event>& events) {
    std::ifstream in(path);
    std::string line;
    std::chrono::milliseconds previous = reference;
    while (std::getline(in, line)) {
        std::chrono::milliseconds timeOfDay;
        if (!ParseTimeOfDay(line, timeOfDay))
            continue;
        std::chrono::milliseconds at = OnTimeline(timeOfDay, previous);
        std::string text = line.substr(13);
        if (text.rfind("< D,REQ,", 0) == 0 && text != "< D,REQ,-1")
            events.push_back({at, Kind::Request});
        else if (text.rfind("> d,STATUS,RESULT,1,", 0) == 0)
            events.push_back({at, Kind::Approval});
        else if (text == "< V")
            events.push_back({at, Kind::Handshake});
        else if (text == "status \"Ready\"")
            events.push_back({at, Kind::Ready});
        else if (text.rfind("WM_COPYDATA", 0) == 0) {
            events.push_back({at, Kind::BoothCommand});
            if (Contains(text, "text=\"Payment accepted\""))
                events.push_back({at, Kind::Accepted});
        }
    }
}

// The first time stamp of a file, the anchor of its run's timeline; kNone when it has none.
std::chrono::milliseconds FirstStamp(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::chrono::milliseconds timeOfDay;
    while (std::getline(in, line))
        if (ParseTimeOfDay(line, timeOfDay))
            return timeOfDay;
    return kNone;
}

void Print(const char* name, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    std::printf("%s_n=%zu\n", name, samples.size());
    if (samples.empty())
        return;
    // Nearest rank: the smallest sample with at least p of all samples at or below it.
    auto rank = [&](double p) {
        std::size_t index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(samples.size())));
        return samples[std::max<std::size_t>(index, 1) - 1];
    };
    std::printf("%s_p50=%.0f\n%s_p95=%.0f\n%s_max=%.0f\n", name, rank(0.50), name, rank(0.95), name,
                samples.back());
}

// The events of the transcript and the photo booth's log together, in time order.
std::vector<Event> RunEvents(const std::string& transcript, const std::string& boothLog,
                             std::chrono::milliseconds reference) {
    std::vector<Event> events;
    ReadEvents(transcript, reference, events);
    ReadEvents(boothLog, reference, events);
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    return events;
}

int Latency(const std::string& transcript, const std::string& boothLog) {
    std::vector<Event> events = RunEvents(transcript, boothLog, FirstStamp(transcript));

    std::vector<double> readyRequest, approvalAccepted;
    std::chrono::milliseconds ready = kNone, approval = kNone;
    bool vendOpen = false;
    for (const Event& event : events) {
        switch (event.kind) {
        case Kind::Ready:
            ready = event.at;
            break;
        case Kind::Request:
            if (ready >= std::chrono::milliseconds{0})
                readyRequest.push_back(static_cast<double>((event.at - ready).count()));
            ready = kNone;
            vendOpen = true;
            approval = kNone;
            break;
        case Kind::Approval:
            if (vendOpen && approval < std::chrono::milliseconds{0})
                approval = event.at;
            break;
        case Kind::Accepted:
            if (approval >= std::chrono::milliseconds{0})
                approvalAccepted.push_back(static_cast<double>((event.at - approval).count()));
            approval = kNone;
            vendOpen = false;
            break;
        default:
            break;
        }
    }
    Print("ready_request", readyRequest);
    Print("approval_accepted", approvalAccepted);
    return readyRequest.empty() || approvalAccepted.empty() ? 1 : 0;
}

int Startup(const std::string& transcript, const std::string& boothLog,
            const std::vector<std::string>& launches) {
    std::chrono::milliseconds reference;
    if (launches.empty() || !ParseTimeOfDay(launches.front(), reference))
        return 64;
    std::vector<Event> events = RunEvents(transcript, boothLog, reference);
    std::vector<double> firstHandshake, firstCommand;
    std::chrono::milliseconds previous = reference;
    for (const std::string& launch : launches) {
        std::chrono::milliseconds timeOfDay;
        if (!ParseTimeOfDay(launch, timeOfDay))
            return 64;
        std::chrono::milliseconds launched = OnTimeline(timeOfDay, previous);
        auto next = [&](Kind kind) {
            for (const Event& event : events)
                if (event.kind == kind && event.at >= launched)
                    return event.at;
            return kNone;
        };
        if (std::chrono::milliseconds handshake = next(Kind::Handshake);
            handshake >= std::chrono::milliseconds{0})
            firstHandshake.push_back(static_cast<double>((handshake - launched).count()));
        if (std::chrono::milliseconds command = next(Kind::BoothCommand);
            command >= std::chrono::milliseconds{0})
            firstCommand.push_back(static_cast<double>((command - launched).count()));
    }
    Print("first_handshake", firstHandshake);
    Print("first_command", firstCommand);
    return firstCommand.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 3 && arguments[0] == "latency")
        return Latency(arguments[1], arguments[2]);
    if (arguments.size() >= 4 && arguments[0] == "startup")
        return Startup(arguments[1], arguments[2],
                       std::vector<std::string>(arguments.begin() + 3, arguments.end()));
    std::fprintf(stderr, "usage: bench-timeline latency TRANSCRIPT BOOTH_LOG\n"
                         "       bench-timeline startup TRANSCRIPT BOOTH_LOG LAUNCH_TIME...\n");
    return 64;
}
