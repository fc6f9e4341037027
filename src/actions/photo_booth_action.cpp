/*
 * Brings one action record in from JSON text, keeps its fields from contradicting each other, and
 * writes it out as JSON or as a one-line description. FromJson parses without exceptions and
 * fetches each member through small readers that turn a missing or mistyped member into a fixed
 * result, then ends with Normalize. Describe also normalises first, so its choice of words can
 * rely on the rules kept there. ToJson is const and writes the fields just as they stand.
 */
#include "actions/photo_booth_action.h"

#include "platform/text.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cwchar>

namespace cassivo {

namespace {

// Reading only looks members up by name, so the parsed object need not keep their order.
using json = nlohmann::json;

// The pointer leads into object and lasts only as long as it does. A member holding JSON null
// still gives a non-null pointer, so callers test the type as well.
const json* Member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A string member sets the field; a missing member or one of another type leaves it as it is.
void ReadText(const json& object, const char* key, std::wstring& field) {
    const json* member = Member(object, key);
    if (member && member->is_string())
        field = Utf8ToWide(member->get_ref<const std::string&>());
}

bool IsTrueText(const std::string& text) {
    static const char kTrue[] = "true";
    // The exact length bounds the index below and rejects "true " with a trailing blank.
    if (text.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = text[i];
        // Only ASCII capitals are folded, independent of the locale: 'T' is 'A' + 19 and becomes
        // 'a' + 19, 't'.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kTrue[i])
            return false;
    }
    return true;
}

// True for the literal true or a string "true" in any letter case; false for anything else.
bool ReadBool(const json& object, const char* key) {
    const json* member = Member(object, key);
    if (!member)
        return false;
    if (member->is_boolean())
        return member->get<bool>();
    return member->is_string() && IsTrueText(member->get_ref<const std::string&>());
}

int Saturate(std::int64_t value) {
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Leading blanks and a sign, then decimal digits up to the first other character; 0 without
// digits, the nearest bound when the number does not fit.
int ReadDecimalText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The value is at most INT_MAX before a step, so the result stays near 2.1e10, far inside
        // 64 bits. "3000000000" stops growing at 3000000000 and saturates to INT_MAX;
        // "-2147483648" comes out exact.
        if (magnitude <= INT_MAX) // past the range any further digit changes nothing
            magnitude = magnitude * 10 + (text[i] - '0');
    }
    return Saturate(negative ? -magnitude : magnitude);
}

// A number is cut at its decimal point; a string is read as decimal text; anything else is 0.
int ReadInt(const json& object, const char* key) {
    const json* member = Member(object, key);
    if (!member)
        return 0;
    // Must come before the integer test, which is also true for unsigned numbers:
    // 9223372036854775808 read as int64 would turn negative and saturate to the wrong bound.
    if (member->is_number_unsigned()) {
        auto value = member->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
    }
    if (member->is_number_integer())
        return Saturate(member->get<std::int64_t>());
    if (member->is_number_float()) {
        double value = std::trunc(member->get<double>());
        // NaN fails both range comparisons and would reach the cast, which is undefined for it.
        if (std::isnan(value))
            return 0;
        if (value >= static_cast<double>(INT_MAX))
            return INT_MAX;
        if (value <= static_cast<double>(INT_MIN))
            return INT_MIN;
        return static_cast<int>(value);
    }
    if (member->is_string())
        return ReadDecimalText(member->get_ref<const std::string&>());
    return 0;
}

} // namespace

ReaderState ParseReaderState(const std::wstring& text, ReaderState current) {
    for (ReaderState state : kReaderStates) {
        if (text == ReaderStateName(state))
            return state;
    }
    return current;
}

// A second call changes nothing. The product is left alone in every state, and a state outside the
// named cases keeps all its fields.
void CPhotoBoothAction::Normalize() {
    switch (state) {
    case ReaderState::OFF:
    case ReaderState::RESULT:
        enable = true;
        cancel = false;
        triggerWhenTransactionFails = false;
        amount = 0;
        break;
    case ReaderState::INIT:
        triggerWhenTransactionFails = false;
        cancel = false;
        // A request wins over a disabled flag here: amount 250 with enable false becomes amount
        // 250 with enable true.
        if (amount > 0)
            enable = true;
        break;
    case ReaderState::IDLE:
        cancel = false;
        // The one state that keeps triggerWhenTransactionFails; with that flag set, an amount of
        // 250 becomes 0.
        if (!enable || triggerWhenTransactionFails)
            amount = 0;
        break;
    case ReaderState::CREDIT:
        triggerWhenTransactionFails = false;
        // Disabling outranks cancelling, and cancelling outranks a new request.
        if (!enable) {
            cancel = false;
            amount = 0;
        } else if (cancel) {
            amount = 0;
        }
        break;
    case ReaderState::VEND:
        triggerWhenTransactionFails = false;
        amount = 0;
        break;
    default:
        break;
    }
}

std::wstring CPhotoBoothAction::Describe() {
    Normalize();
    std::wstring text;
    if (amount > 0) {
        wchar_t buffer[64];
        // The size is counted in wide characters, not bytes. Two full-width ints need about 40 of
        // the 64.
        std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"Request %d, product %d", amount, product);
        text = buffer;
    } else if (!enable) {
        text = (state == ReaderState::CREDIT || state == ReaderState::VEND)
                   ? L"Disable reader + cancel transation"
                   : L"Disable reader";
    } else if (state == ReaderState::INIT) {
        text = L"Enable reader";
    } else if ((state == ReaderState::CREDIT || state == ReaderState::VEND) && cancel) {
        text = L"Cancel transaction";
    }
    if (triggerWhenTransactionFails)
        text += L", trigger when transaction fails";
    if (!command.empty())
        text += L", cmd='" + command + L"'";
    // With no leading phrase the text starts with a separator: ", cmd='sync'" becomes
    // "cmd='sync'".
    size_t start = text.find_first_not_of(L" ,");
    return start == std::wstring::npos ? std::wstring() : text.substr(start);
}

std::wstring CPhotoBoothAction::ToJson() const {
    // The ordered type writes members in the order of assignment; the plain json type would sort
    // them by name.
    nlohmann::ordered_json object;
    object["name"] = WideToUtf8(name);
    object["state"] = WideToUtf8(ReaderStateName(state));
    object["pattern"] = WideToUtf8(pattern);
    object["isRegEx"] = isRegEx;
    object["triggerWhenTransactionFails"] = triggerWhenTransactionFails;
    object["enable"] = enable;
    object["cancel"] = cancel;
    object["amount"] = amount;
    object["product"] = product;
    object["command"] = WideToUtf8(command);
    // No indent gives one line, non-ASCII text stays unescaped, and invalid UTF-8 is replaced
    // where the default handler would throw.
    return Utf8ToWide(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void CPhotoBoothAction::FromJson(const std::wstring& text) {
    const json object = json::parse(WideToUtf8(text), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())
        return; // not JSON, or not an object: every default stays, not normalised

    ReadText(object, "name", name);
    if (const json* member = Member(object, "state"); member && member->is_string())
        state = ParseReaderState(Utf8ToWide(member->get_ref<const std::string&>()), state);
    ReadText(object, "pattern", pattern);
    // From here the booleans and numbers are overwritten even when their member is missing: enable
    // then becomes false and product 0, not the defaults of a new record.
    isRegEx = ReadBool(object, "isRegEx");
    triggerWhenTransactionFails = ReadBool(object, "triggerWhenTransactionFails");
    enable = ReadBool(object, "enable");
    cancel = ReadBool(object, "cancel");
    amount = ReadInt(object, "amount");
    product = ReadInt(object, "product");
    ReadText(object, "command", command);
    Normalize();
}

} // namespace cassivo
