// The MDB-USB interface adapter's line protocol as the PC speaks it: every command text, the line
// framing of what the adapter sends, the handshake replies, the classification of received
// lines and the vend request text. No I/O happens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cassivo::adapter {

// Commands, sent each followed by one line feed.
inline constexpr const wchar_t* kVersion = L"V";
inline constexpr const wchar_t* kHardware = L"H";
inline constexpr const wchar_t* kMasterOff = L"D,0";
inline constexpr const wchar_t* kMasterOnAuthorizationFirst = L"D,1";
inline constexpr const wchar_t* kMasterOnSelectionFirst = L"D,2";
inline constexpr const wchar_t* kPoll = L"D,STATUS";
inline constexpr const wchar_t* kReaderEnable = L"D,READER,1";
inline constexpr const wchar_t* kReaderDisable = L"D,READER,0";
inline constexpr const wchar_t* kCancelRequest = L"D,REQ,-1";
inline constexpr const wchar_t* kEndSession = L"D,END";
inline constexpr const wchar_t* kEndAnySession = L"D,END,-1";

// The stop sequence, in order.
inline constexpr const wchar_t* kStopSequence[] = {kCancelRequest, kEndAnySession, kReaderDisable,
                                                   kMasterOff};

// Assembles received bytes into lines. CR or LF ends a line; lines that end empty are dropped,
// so CR LF gives one line. A partial line stays until its end arrives, however long that takes.
// A line is kLineLimit characters at most: the byte that would make it longer marks it overlong,
// and everything up to its end is discarded, so the line after it is read whole and a device that
// never sends a line end costs no more than the limit.
class LineAssembler {
public:
    // A configuration status line is about 40 characters; no adapter line comes near this.
    static constexpr std::size_t kLineLimit = 256;

    enum class Fed {
        Partial,  // nothing complete yet (also every byte of an overlong line after its first kLineLimit)
        Line,     // a non-empty line ended and was moved into line
        Overlong, // the line passed its limit: line holds its first kLineLimit characters, for the
                  // traffic log; the rest up to its end is discarded
    };
    Fed Feed(std::uint8_t byte, std::wstring& line);
    const std::wstring& Pending() const { return buffer; }

private:
    std::wstring buffer;
    bool discarding = false;
};

// A handshake reply: the line must begin with one of the prefixes, the rest must hold a comma
// at a position above 0, and the decimal number at its start (blanks and sign allowed) must be
// at least minimum. On success version is the text before that comma.
bool ParseVersionReply(const std::wstring& line, const wchar_t* prefix, const wchar_t* otherPrefix,
                       int minimum, std::wstring& version);
inline bool ParseFirmwareReply(const std::wstring& line, std::wstring& version) {
    return ParseVersionReply(line, L"v,", nullptr, 3, version);
}
inline bool ParseHardwareReply(const std::wstring& line, std::wstring& version) {
    return ParseVersionReply(line, L"h,", L"v,", 2, version);
}

// What a received line means, by the first matching row of the adapter's reply table.
enum class LineKind {
    Ignored,
    MasterOff,      // "D,ERR," containing "cashless master is off"
    OtherError,     // any other "D,ERR,"
    Reset,          // "d,STATUS,RESET,"
    Init,           // "d,STATUS,INIT,"
    Idle,           // "d,STATUS,IDLE,"
    Credit,         // "d,STATUS,CREDIT,"
    Vend,           // "d,STATUS,VEND"
    ResultApproved, // "d,STATUS,RESULT,1,"
    ResultOther,    // any other "d,STATUS,RESULT,"
};

LineKind ClassifyLine(const std::wstring& line);

// An INIT line that reports selection first / always idle mode.
bool InitReportsAlwaysIdle(const std::wstring& line);

// The reader's configuration as a status line reports it after ",#,".
struct ReaderConfiguration {
    int featureLevel = 0;
    int currencyCode = 0;
    int scaleFactor = 0;
    int decimalPlaces = 0;
    int responseTimeout = 0;
    int optionFlags = 0;
};

// For a "d,STATUS," line holding ",#," at a position above 0: reads up to six numbers into
// config in field order, stopping at the first text that is not such a number; numbers not read
// keep their values. Returns how many were read (0 for any other line).
int ReadConfiguration(const std::wstring& line, ReaderConfiguration& config);

// "D,REQ,<quotient>.<remainder padded to decimalPlaces digits>,<product>"; 150 with 2 places and
// product 3 is "D,REQ,1.50,3", with 0 places "D,REQ,150.0,3". Empty for more than 9 places (or
// a pad width beyond 9 the other way): no request can be formed.
std::wstring FormatVendRequest(int amount, int decimalPlaces, int product);

// A decimal integer at the start of text: leading blanks and a sign allowed, reading stops at
// the first other character, 0 when there is none, saturated at the 32-bit bounds.
int LeadingInteger(const std::wstring& text);

bool StartsWith(const std::wstring& text, const wchar_t* prefix);

} // namespace cassivo::adapter
