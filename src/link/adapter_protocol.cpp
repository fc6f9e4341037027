/*
 * Translates between the adapter's text lines and the program's values, in both directions.
 * LineAssembler builds lines from single bytes and is the one part that keeps state between calls;
 * the functions work on one complete line or on the numbers passed in. The parsers recognise a
 * line with StartsWith and take its numbers through LeadingInteger, which clamps a number that is
 * too large instead of reporting it.
 */
#include "link/adapter_protocol.h"

#include <climits>
#include <cwchar>
#include <cwctype>

namespace cassivo::adapter {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    // A text shorter than the prefix compares as unequal, so no length check is needed.
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

LineAssembler::Fed LineAssembler::Feed(std::uint8_t byte, std::wstring& line) {
    if (byte == '\r' || byte == '\n') {
        // A line end also closes an overlong line. The buffer is empty by then, so no second line
        // is reported for it.
        discarding = false;
        if (buffer.empty())
            return Fed::Partial;
        line = std::move(buffer);
        buffer.clear();
        return Fed::Line;
    }
    if (discarding)
        return Fed::Partial;
    // The 257th character fails this test: it is dropped, and the 256 before it are handed out as
    // the overlong line.
    if (buffer.size() < kLineLimit) {
        buffer += static_cast<wchar_t>(byte);
        return Fed::Partial;
    }
    discarding = true;
    line = std::move(buffer);
    buffer.clear();
    return Fed::Overlong;
}

int LeadingInteger(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Clamping inside the loop keeps value from overflowing however many digits follow. The
        // limit is one above INT_MAX so that "-2147483648" comes out exactly; a positive value is
        // cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

bool ParseVersionReply(const std::wstring& line, const wchar_t* prefix, const wchar_t* otherPrefix,
                       int minimum, std::wstring& version) {
    if (!StartsWith(line, prefix) && !(otherPrefix && StartsWith(line, otherPrefix)))
        return false;
    // The 2 relies on both prefixes being two characters long. "v,3.1,x" leaves "3.1,x": the comma
    // is at 3, the number is 3 and the version "3.1".
    std::wstring rest = line.substr(2);
    size_t comma = rest.find(L',');
    if (comma == std::wstring::npos || comma == 0)
        return false;
    if (LeadingInteger(rest) < minimum)
        return false;
    // Written only after all checks have passed, so a rejected line leaves the caller's version as
    // it was.
    version = rest.substr(0, comma);
    return true;
}

LineKind ClassifyLine(const std::wstring& line) {
    if (StartsWith(line, L"D,ERR,"))
        return line.find(L"cashless master is off") != std::wstring::npos ? LineKind::MasterOff
                                                                          : LineKind::OtherError;
    struct Row {
        const wchar_t* prefix;
        LineKind kind;
    };
    // The first match wins, so "RESULT,1," must stay ahead of "RESULT,", which would match an
    // approval too.
    static constexpr Row rows[] = {
        {L"d,STATUS,RESET,", LineKind::Reset},        {L"d,STATUS,INIT,", LineKind::Init},
        {L"d,STATUS,IDLE,", LineKind::Idle},          {L"d,STATUS,CREDIT,", LineKind::Credit},
        {L"d,STATUS,VEND", LineKind::Vend},           {L"d,STATUS,RESULT,1,", LineKind::ResultApproved},
        {L"d,STATUS,RESULT,", LineKind::ResultOther},
    };
    for (const Row& row : rows)
        if (StartsWith(line, row.prefix))
            return row.kind;
    return LineKind::Ignored;
}

bool InitReportsAlwaysIdle(const std::wstring& line) {
    return StartsWith(line, L"d,STATUS,INIT,1");
}

int ReadConfiguration(const std::wstring& line, ReaderConfiguration& config) {
    if (!StartsWith(line, L"d,STATUS,"))
        return 0;
    size_t marker = line.find(L",#,");
    if (marker == std::wstring::npos || marker == 0)
        return 0;
    int* fields[] = {&config.featureLevel,  &config.currencyCode,    &config.scaleFactor,
                     &config.decimalPlaces, &config.responseTimeout, &config.optionFlags};
    size_t pos = marker + 3;
    int read = 0;
    for (int* field : fields) {
        // Each number but the first needs a comma before it. A line ending in ",#,3,1,5,2" returns
        // 4 and leaves the last two fields alone.
        if (read > 0) {
            if (pos >= line.size() || line[pos] != L',')
                break;
            ++pos;
        }
        // As "%d" reads: optional blanks, an optional sign, then at least one digit.
        size_t start = pos;
        while (start < line.size() && std::iswspace(line[start]))
            ++start;
        size_t digits = start;
        if (digits < line.size() && (line[digits] == L'+' || line[digits] == L'-'))
            ++digits;
        size_t end = digits;
        while (end < line.size() && line[end] >= L'0' && line[end] <= L'9')
            ++end;
        if (end == digits)
            break;
        *field = LeadingInteger(line.substr(start, end - start));
        pos = end;
        ++read;
    }
    return read;
}

std::wstring FormatVendRequest(int amount, int decimalPlaces, int product) {
    // No reader has more places than the divisor can hold; a pad width taken from a garbled
    // configuration line would keep the formatting busy for seconds.
    if (decimalPlaces > 9 || decimalPlaces < -9)
        return {};
    // The stored pattern is first given the number of places, then the values.
    wchar_t pattern[64];
    // With 2 places the pattern becomes "D,REQ,%d.%02d,%d". The zero padding makes 105 come out as
    // "1.05" and not "1.5".
    std::swprintf(pattern, 64, L"D,REQ,%%d.%%0%dd,%%d", decimalPlaces);
    int divisor = 1;
    for (int i = 0; i < decimalPlaces && i < 9; ++i)
        divisor *= 10;
    wchar_t text[256];
    if (std::swprintf(text, 256, pattern, amount / divisor, amount % divisor, product) < 0)
        return {}; // a pad width no reader reports; nothing sensible can be sent
    return text;
}

} // namespace cassivo::adapter
