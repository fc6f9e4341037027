/*
 * Checks how a photo booth action is normalised, described and exchanged as JSON. The normalising
 * test pairs a stored record with the one expected from it, and the JSON tests mostly parse
 * through FromJsonText, which starts from a default record. A successful parse also normalises the
 * record, so the tests of single members pick a state that keeps the member they look at. A
 * failure prints the record's JSON text together with the number of its state, because a state
 * outside the six appears in the JSON only as UNKNOWN.
 */
#include "actions/photo_booth_action.h"

#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

// Records are written with designated initializers that name only the fields that differ from the
// defaults; g++ 12 would warn about every field left out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace cassivo {

// Readable failure messages: a record shows as its JSON text.
void PrintTo(const CPhotoBoothAction& action, std::ostream* out) {
    *out << WideToUtf8(action.ToJson()) << " (state " << static_cast<int>(action.state) << ")";
}

namespace {

// Parses into a fresh default record, so text that FromJson rejects gives back the defaults. A
// test that must show a record being left alone needs a record of its own instead.
CPhotoBoothAction FromJsonText(const std::wstring& text) {
    CPhotoBoothAction action;
    action.FromJson(text);
    return action;
}

// The other tests lean on these values: their initializers name only some fields, and each field
// left out takes the default checked here. Changing a default therefore changes the meaning of
// records all through these tests.
TEST(PhotoBoothAction, Defaults) {
    CPhotoBoothAction action;
    EXPECT_EQ(action.name, L"");
    EXPECT_EQ(action.state, ReaderState::IDLE);
    EXPECT_FALSE(action.triggerWhenTransactionFails);
    EXPECT_EQ(action.pattern, L"");
    EXPECT_FALSE(action.isRegEx);
    EXPECT_TRUE(action.enable);
    EXPECT_FALSE(action.cancel);
    EXPECT_EQ(action.command, L"");
    EXPECT_EQ(action.amount, 0);
    EXPECT_EQ(action.product, 1);
    // An enabled reader adds no words in IDLE; the same flags in INIT are described as "Enable
    // reader" in the table below.
    EXPECT_EQ(action.Describe(), L"");
}

// Each row: the record as stored, the record after Normalize, and its description.
TEST(PhotoBoothAction, NormalizeAndDescribe) {
    // The description belongs to the normalised record, not the stored one: the first row stores a
    // cancel and the amount 500 in OFF, both are cleared, and the description is empty. In INIT a
    // positive amount switches enable on, so 200 with enable false becomes "Request 200, product
    // 1", while -1 is kept but is no request and leaves the reader disabled. In CREDIT, enable
    // false clears the cancel flag and the amount 5, and the description still mentions the
    // cancelled transaction.
    struct Case {
        CPhotoBoothAction before;
        CPhotoBoothAction after;
        std::wstring description;
    } cases[] = {
        // OFF and RESULT: enabled, nothing else.
        {{.state = ReaderState::OFF,
          .triggerWhenTransactionFails = true,
          .enable = false,
          .cancel = true,
          .amount = 500},
         {.state = ReaderState::OFF},
         L""},
        {{.state = ReaderState::OFF, .enable = false, .command = L"X", .amount = 500},
         {.state = ReaderState::OFF, .command = L"X"},
         L"cmd='X'"},
        {{.state = ReaderState::RESULT,
          .enable = false,
          .cancel = true,
          .command = L"Payment accepted",
          .amount = 9},
         {.state = ReaderState::RESULT, .command = L"Payment accepted"},
         L"cmd='Payment accepted'"},
        // INIT: a request enables the reader and is kept.
        {{.state = ReaderState::INIT,
          .triggerWhenTransactionFails = true,
          .enable = false,
          .cancel = true,
          .amount = 200},
         {.state = ReaderState::INIT, .amount = 200},
         L"Request 200, product 1"},
        {{.state = ReaderState::INIT, .enable = false, .cancel = true, .amount = -1},
         {.state = ReaderState::INIT, .enable = false, .amount = -1},
         L"Disable reader"},
        {{.state = ReaderState::INIT}, {.state = ReaderState::INIT}, L"Enable reader"},
        // IDLE: no cancel; a disabled reader or a failure trigger requests nothing.
        {{.state = ReaderState::IDLE,
          .triggerWhenTransactionFails = true,
          .cancel = true,
          .command = L"Payment cancelled",
          .amount = 300},
         {.state = ReaderState::IDLE, .triggerWhenTransactionFails = true, .command = L"Payment cancelled"},
         L"trigger when transaction fails, cmd='Payment cancelled'"},
        {{.state = ReaderState::IDLE, .enable = false, .amount = 300},
         {.state = ReaderState::IDLE, .enable = false},
         L"Disable reader"},
        {{.state = ReaderState::IDLE, .triggerWhenTransactionFails = true, .enable = false, .amount = 300},
         {.state = ReaderState::IDLE, .triggerWhenTransactionFails = true, .enable = false},
         L"Disable reader, trigger when transaction fails"},
        {{.state = ReaderState::IDLE, .amount = 400, .product = 7},
         {.state = ReaderState::IDLE, .amount = 400, .product = 7},
         L"Request 400, product 7"},
        {{.state = ReaderState::IDLE, .command = L"Start photobooth"},
         {.state = ReaderState::IDLE, .command = L"Start photobooth"},
         L"cmd='Start photobooth'"},
        // CREDIT: no failure trigger; disabling cancels nothing more; a cancel requests nothing.
        {{.state = ReaderState::CREDIT,
          .triggerWhenTransactionFails = true,
          .enable = false,
          .cancel = true,
          .amount = 5},
         {.state = ReaderState::CREDIT, .enable = false},
         L"Disable reader + cancel transation"},
        {{.state = ReaderState::CREDIT, .cancel = true, .amount = 150},
         {.state = ReaderState::CREDIT, .cancel = true},
         L"Cancel transaction"},
        {{.state = ReaderState::CREDIT, .amount = 150},
         {.state = ReaderState::CREDIT, .amount = 150},
         L"Request 150, product 1"},
        {{.state = ReaderState::CREDIT}, {.state = ReaderState::CREDIT}, L""},
        // VEND: never a request; enable and cancel are kept.
        {{.state = ReaderState::VEND, .triggerWhenTransactionFails = true, .cancel = true, .amount = 100},
         {.state = ReaderState::VEND, .cancel = true},
         L"Cancel transaction"},
        {{.state = ReaderState::VEND, .enable = false, .cancel = true, .command = L"c"},
         {.state = ReaderState::VEND, .enable = false, .cancel = true, .command = L"c"},
         L"Disable reader + cancel transation, cmd='c'"},
        // A state outside the six is left exactly as it is.
        {{.state = static_cast<ReaderState>(9),
          .triggerWhenTransactionFails = true,
          .enable = false,
          .cancel = true,
          .amount = 12},
         {.state = static_cast<ReaderState>(9),
          .triggerWhenTransactionFails = true,
          .enable = false,
          .cancel = true,
          .amount = 12},
         L"Request 12, product 1, trigger when transaction fails"},
        {{.state = static_cast<ReaderState>(-1), .enable = false, .cancel = true},
         {.state = static_cast<ReaderState>(-1), .enable = false, .cancel = true},
         L"Disable reader"},
        // Name, pattern, isRegEx, command and product are never touched; the command is quoted as is.
        {{.name = L"n",
          .state = ReaderState::OFF,
          .pattern = L"p",
          .isRegEx = true,
          .command = L" , x'",
          .product = -4},
         {.name = L"n",
          .state = ReaderState::OFF,
          .pattern = L"p",
          .isRegEx = true,
          .command = L" , x'",
          .product = -4},
         L"cmd=' , x''"},
        {{.state = ReaderState::INIT, .amount = INT_MAX, .product = INT_MIN},
         {.state = ReaderState::INIT, .amount = INT_MAX, .product = INT_MIN},
         L"Request 2147483647, product -2147483648"},
    };
    // Normalize and Describe each get their own copy of before. The second copy is never
    // normalised by the test, so its comparison with after shows that Describe itself changes the
    // record it is called on.
    for (const Case& c : cases) {
        CPhotoBoothAction normalized = c.before;
        normalized.Normalize();
        EXPECT_EQ(normalized, c.after) << c.description;
        CPhotoBoothAction described = c.before;
        EXPECT_EQ(described.Describe(), c.description);
        EXPECT_EQ(described, c.after) << "Describe normalises first: " << c.description;
    }
}

TEST(PhotoBoothAction, ParseReaderState) {
    const wchar_t* const names[] = {L"OFF", L"INIT", L"IDLE", L"CREDIT", L"VEND", L"RESULT"};
    // 7 lies outside the six states, so when it comes back it can only be the fallback and not a
    // state parsed from the text.
    const ReaderState current = static_cast<ReaderState>(7);
    // Indexing names by the state's number ties each name to its value as well: the state numbered
    // 2 has to parse from IDLE. Reordering the enumeration without this array makes the test fail.
    for (ReaderState state : kReaderStates)
        EXPECT_EQ(ParseReaderState(names[static_cast<int>(state)], current), state);
    // The match is exact. Another case, a blank or line break at either end, and a state's number
    // written as text all leave the current state in place.
    for (const wchar_t* text : {L"", L"idle", L"Idle", L" IDLE", L"IDLE ", L"UNKNOWN", L"2", L"CREDIT\n"})
        EXPECT_EQ(ParseReaderState(text, current), current) << text;
}

// The whole text is compared, so the order of the members, the lack of blanks between them and the
// writing of members that hold their default are all fixed here.
TEST(PhotoBoothActionJson, WritesTheTenMembersInOrder) {
    CPhotoBoothAction action{
        .name = L"Pay", .pattern = L"Ready", .command = L"Start photobooth", .amount = 500};
    const std::wstring text =
        L"{\"name\":\"Pay\",\"state\":\"IDLE\",\"pattern\":\"Ready\",\"isRegEx\":false,"
        L"\"triggerWhenTransactionFails\":false,\"enable\":true,\"cancel\":false,\"amount\":500,"
        L"\"product\":1,\"command\":\"Start photobooth\"}";
    EXPECT_EQ(action.ToJson(), text);
    // Equality holds because the record is already in normal form: an enabled IDLE reader without
    // a failure trigger keeps its amount of 500.
    EXPECT_EQ(FromJsonText(text), action);

    // Written as the record stands: no normalising, and an unknown state as "UNKNOWN".
    CPhotoBoothAction raw{.state = static_cast<ReaderState>(42),
                          .triggerWhenTransactionFails = true,
                          .isRegEx = true,
                          .enable = false,
                          .cancel = true,
                          .amount = -5,
                          .product = INT_MIN};
    EXPECT_EQ(raw.ToJson(), L"{\"name\":\"\",\"state\":\"UNKNOWN\",\"pattern\":\"\",\"isRegEx\":true,"
                            L"\"triggerWhenTransactionFails\":true,\"enable\":false,\"cancel\":true,"
                            L"\"amount\":-5,\"product\":-2147483648,\"command\":\"\"}");
    // UNKNOWN is not a state name, so the 42 is lost on the way and the record reads back as IDLE.
    EXPECT_EQ(FromJsonText(raw.ToJson()).state, ReaderState::IDLE);
}

TEST(PhotoBoothActionJson, EscapesTextByTheJsonRules) {
    CPhotoBoothAction action{.name = L"a\"b\\c\x01\n\t</x>&amp;", .pattern = L"caf\x00e9 \x20ac"};
    const std::string utf8 = WideToUtf8(action.ToJson());
    EXPECT_NE(utf8.find(R"("name":"a\"b\\c\u0001\n\t</x>&amp;")"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("\"pattern\":\"caf\xc3\xa9 \xe2\x82\xac\""), std::string::npos) << utf8;
}

// Only normalised records can be expected to return unchanged. FromJson normalises what it reads,
// so a record in OFF with an amount, for example, would come back without it.
TEST(PhotoBoothActionJson, NormalizedRecordsSurviveTheRoundTrip) {
    // The explicit length 10 (3 + 1 + 6 characters) keeps the embedded null and what follows it;
    // built from the literal alone, that string would end after "nul".
    const std::wstring texts[] = {
        L"",
        L"Pay \"now\"",
        L"C:\\path\\to\\file",
        L"^Ready.*\\d+$",
        std::wstring(L"nul\0inside", 10),
        L"\x01\x1f\x7f\n\r\t\b\f",
        L"<tag attr='x'>&amp;</tag>",
        L"Fot\x00f3 \x00e9\x00e8 \x20ac \x4e2d\x6587 \x0416",
        L"camera \U0001F4F7 and \U0001F600",
        L"\U0010FFFF",
        L"{\"name\":\"inner\"}",
    };
    // Counts on across texts and states, so the remainders give each record its own mix of flags
    // and numbers. At 5, for instance, the record starts with enable false (5 % 4 is 1), cancel
    // true (5 % 5 is 0), both other flags false and the amount -5.
    int index = 0;
    for (const std::wstring& text : texts) {
        for (ReaderState state : kReaderStates) {
            CPhotoBoothAction action{.name = text,
                                     .state = state,
                                     .triggerWhenTransactionFails = index % 2 == 0,
                                     .pattern = text + L"|p",
                                     .isRegEx = index % 3 == 0,
                                     .enable = index % 4 != 1,
                                     .cancel = index % 5 == 0,
                                     .command = L"cmd " + text,
                                     .amount = index % 2 == 0 ? 250 * index : -index,
                                     .product = index == 7 ? INT_MIN : index};
            // The mixes above include flags and amounts that some states do not keep. Without this
            // call the parsed record would differ from action even when the JSON carried every
            // member correctly.
            action.Normalize();
            EXPECT_EQ(FromJsonText(action.ToJson()), action) << WideToUtf8(action.ToJson());
            ++index;
        }
    }
    // INIT keeps negative amounts as well as positive ones, so both ends of the int range can be
    // compared after parsing.
    CPhotoBoothAction extremes{.state = ReaderState::INIT, .amount = INT_MAX, .product = INT_MIN};
    EXPECT_EQ(FromJsonText(extremes.ToJson()), extremes);
    extremes.amount = INT_MIN;
    extremes.product = INT_MAX;
    EXPECT_EQ(FromJsonText(extremes.ToJson()), extremes);
}

TEST(PhotoBoothActionJson, MembersAreFoundByNameInAnyLayout) {
    const CPhotoBoothAction expected{.name = L"Pay",
                                     .state = ReaderState::CREDIT,
                                     .pattern = L"Ready",
                                     .isRegEx = true,
                                     .command = L"Payment accepted",
                                     .amount = 500,
                                     .product = 3};
    // The nested objects hold decoys: the name inside "extra" and the state inside "unknown" must
    // not be taken for the record's own, and "Name" with a capital is a different member. Were one
    // of them picked up, name or state would differ from expected.
    const std::wstring text = L" {\n  \"command\" : \"Payment accepted\",\n\t\"extra\": {\"name\": \"no\"},"
                              L" \"product\": 3, \"amount\": 500, \"cancel\": false, \"enable\": true,"
                              L" \"unknown\": [1, 2, {\"state\": \"VEND\"}], \"isRegEx\": true,"
                              L" \"triggerWhenTransactionFails\": false, \"pattern\": \"Ready\","
                              L" \"state\": \"CREDIT\", \"name\": \"Pay\", \"Name\": \"case counts\" }\r\n";
    EXPECT_EQ(FromJsonText(text), expected);
    // Escapes, including a surrogate pair, are read as the characters they stand for.
    EXPECT_EQ(FromJsonText(L"{\"name\":\"\\u00e9\\ud83d\\udcf7\\/\"}").name, L"\x00e9\U0001F4F7/");
}

TEST(PhotoBoothActionJson, MissingMembers) {
    // A missing "enable" is false and a missing "product" is 0; the record is then normalised.
    const CPhotoBoothAction empty = FromJsonText(L"{}");
    // An empty object is thus not the same as a default record, which has the reader enabled and
    // product 1. IDLE keeps enable as it was read, so the false stays visible after normalising.
    EXPECT_EQ(empty, (CPhotoBoothAction{.state = ReaderState::IDLE, .enable = false, .product = 0}));

    // The missing enable is read as false and then switched on by normalising, because the amount
    // 200 in INIT is a request. The missing product stays 0.
    EXPECT_EQ(FromJsonText(L"{\"state\":\"INIT\",\"amount\":200}"),
              (CPhotoBoothAction{.state = ReaderState::INIT, .enable = true, .amount = 200, .product = 0}));
    // Here enable has to be written out: in IDLE a disabled reader requests nothing, so without it
    // the 300 would be cleared to 0.
    EXPECT_EQ(FromJsonText(L"{\"enable\":true,\"amount\":300,\"product\":2}"),
              (CPhotoBoothAction{.amount = 300, .product = 2}));
    // The expected record leaves enable at its default true: the member is missing from the text,
    // but normalising enables the reader in OFF.
    EXPECT_EQ(FromJsonText(L"{\"state\":\"OFF\"}"),
              (CPhotoBoothAction{.state = ReaderState::OFF, .product = 0}));
}

TEST(PhotoBoothActionJson, StateText) {
    // Only the exact upper-case names count. The number 3 gives IDLE although it is the value of
    // CREDIT, so states are exchanged by name and never by number.
    struct Case {
        const wchar_t* json;
        ReaderState state;
    } cases[] = {
        {L"{\"state\":\"CREDIT\",\"enable\":true}", ReaderState::CREDIT},
        {L"{\"state\":\"RESULT\"}", ReaderState::RESULT},
        {L"{\"state\":\"idle\"}", ReaderState::IDLE},
        {L"{\"state\":\"credit\"}", ReaderState::IDLE},
        {L"{\"state\":\"UNKNOWN\"}", ReaderState::IDLE},
        {L"{\"state\":\"VEND \"}", ReaderState::IDLE},
        {L"{\"state\":3}", ReaderState::IDLE},
        {L"{\"state\":null}", ReaderState::IDLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromJsonText(c.json).state, c.state) << c.json;
}

TEST(PhotoBoothActionJson, BooleansAreTrueOnlyForTrue) {
    // Besides the bare literal, the word true in quotes counts in any mix of upper and lower case,
    // but it must be the whole string: a blank at either end or one more letter makes it false.
    // The number 1 is false too, bare or quoted.
    struct Case {
        const wchar_t* value;
        bool expected;
    } cases[] = {
        {L"true", true},     {L"\"true\"", true},   {L"\"TRUE\"", true},   {L"\"tRuE\"", true},
        {L"false", false},   {L"\"false\"", false}, {L"1", false},         {L"\"1\"", false},
        {L"\"yes\"", false}, {L"\" true\"", false}, {L"\"true \"", false}, {L"\"truee\"", false},
        {L"null", false},    {L"[true]", false},    {L"{}", false},        {L"\"\"", false},
    };
    for (const Case& c : cases) {
        std::wstring v = c.value;
        // VEND keeps enable and cancel, so all four flags can be seen after normalising.
        CPhotoBoothAction vend = FromJsonText(L"{\"state\":\"VEND\",\"enable\":" + v + L",\"cancel\":" + v +
                                              L",\"isRegEx\":" + v + L"}");
        // This flag defaults to true, so the rows expecting false also show that a present member
        // of an unsuitable type, such as null or 1, overwrites the default instead of leaving it.
        EXPECT_EQ(vend.enable, c.expected) << c.value;
        EXPECT_EQ(vend.cancel, c.expected) << c.value;
        EXPECT_EQ(vend.isRegEx, c.expected) << c.value;
        // The failure trigger needs a record of its own, since VEND clears it. Without a state the
        // record is IDLE, which keeps the trigger even though the missing enable reads as false.
        CPhotoBoothAction idle = FromJsonText(L"{\"triggerWhenTransactionFails\":" + v + L"}");
        EXPECT_EQ(idle.triggerWhenTransactionFails, c.expected) << c.value;
    }
}

TEST(PhotoBoothActionJson, NumbersAreReadAsDecimalIntegers) {
    // In a string, blanks and one sign may come before the digits, and reading stops at the first
    // other character: "12abc" gives 12, "0x10" gives 0, and "- 5" gives 0 because a blank parts
    // the sign from its digit. JSON numbers are cut toward zero, so -1.9 gives -1, and may carry
    // an exponent. A value beyond the int range becomes the nearer limit: 2147483648 gives
    // 2147483647. Literals, arrays and objects give 0, even when a number is inside them.
    struct Case {
        const wchar_t* value;
        int expected;
    } cases[] = {
        {L"500", 500},
        {L"-1", -1},
        {L"0", 0},
        {L"\"500\"", 500},
        {L"\"  42\"", 42},
        {L"\"\\t\\n -7\"", -7},
        {L"\"+8\"", 8},
        {L"\"12abc\"", 12},
        {L"\"3.75\"", 3},
        {L"\"0x10\"", 0},
        {L"\"abc\"", 0},
        {L"\"\"", 0},
        {L"\"- 5\"", 0},
        {L"\"--5\"", 0},
        {L"\"007\"", 7},
        {L"1.9", 1},
        {L"-1.9", -1},
        {L"0.5", 0},
        {L"1e3", 1000},
        {L"2147483647", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"2147483648", INT_MAX},
        {L"-2147483649", INT_MIN},
        {L"18446744073709551615", INT_MAX},
        {L"123456789012345678901234567890", INT_MAX},
        {L"-1e300", INT_MIN},
        {L"\"99999999999999999999999\"", INT_MAX},
        {L"\"-2147483648\"", INT_MIN},
        {L"\"-99999999999\"", INT_MIN},
        {L"true", 0},
        {L"null", 0},
        {L"[5]", 0},
        {L"{\"amount\":5}", 0},
    };
    for (const Case& c : cases) {
        std::wstring v = c.value;
        // INIT keeps any amount.
        CPhotoBoothAction action =
            FromJsonText(L"{\"state\":\"INIT\",\"amount\":" + v + L",\"product\":" + v + L"}");
        EXPECT_EQ(action.amount, c.expected) << c.value;
        // The product takes the same value as the amount, so both members must follow one set of
        // rules. Zero and negative products are kept as read.
        EXPECT_EQ(action.product, c.expected) << c.value;
    }
}

TEST(PhotoBoothActionJson, TextMembersOfAnotherTypeAreIgnored) {
    // A value that is not a string is not turned into text: 5 does not become the name "5". The
    // enable and product members are written out because leaving them out would read as false and
    // 0, and the result would no longer equal a default record.
    EXPECT_EQ(FromJsonText(L"{\"name\":5,\"pattern\":true,\"command\":null,\"enable\":true,\"product\":1}"),
              CPhotoBoothAction{});
    EXPECT_EQ(FromJsonText(L"{\"name\":[\"a\"],\"pattern\":{\"a\":1},\"command\":2.5,\"enable\":true,"
                           L"\"product\":1}"),
              CPhotoBoothAction{});
}

// Text that is not a JSON object leaves the record exactly as it was: not even normalised.
TEST(PhotoBoothActionJson, TextThatIsNotAnObjectChangesNothing) {
    // Normalize would change three fields of this record: in OFF it sets enable and clears both
    // cancel and the amount. A parse that normalised before giving up would therefore be noticed.
    const CPhotoBoothAction unnormalized{.name = L"keep",
                                         .state = ReaderState::OFF,
                                         .enable = false,
                                         .cancel = true,
                                         .amount = 500,
                                         .product = 9};
    // The first rows are empty, are no JSON, or are valid JSON of another kind than an object. The
    // later ones break the strict syntax, by a missing brace, text after the object, a trailing
    // comma, single quotes, a comment, half a surrogate pair, a raw line break in a string or an
    // unquoted member name. Nothing is applied from the part before the error: the name stays
    // "keep" although several rows give it as x first.
    const std::wstring texts[] = {
        L"",
        L"   ",
        L"not json",
        L"[1,2]",
        L"[{\"name\":\"x\"}]",
        L"\"text\"",
        L"42",
        L"null",
        L"true",
        L"{\"name\":\"x\"",
        L"{\"name\":\"x\"} trailing",
        L"{\"name\":\"x\",}",
        L"{'name':'x'}",
        L"{\"name\":\"x\" /* comment */}",
        L"{\"name\":\"\\ud800\"}",
        L"{\"name\":\"a\nb\"}",
        L"{name:\"x\"}",
    };
    for (const std::wstring& text : texts) {
        CPhotoBoothAction action = unnormalized;
        action.FromJson(text);
        EXPECT_EQ(action, unnormalized) << WideToUtf8(text);
    }
    // The same rule seen from a default record: enable stays true and product 1, whereas the valid
    // but empty object {} reads as false and 0.
    EXPECT_EQ(FromJsonText(L"garbage"), CPhotoBoothAction{});
}

} // namespace
} // namespace cassivo
