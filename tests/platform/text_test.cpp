/*
 * Checks the text conversions with tables of input and expected output: wide to UTF-8 and back,
 * and wide to UTF-16. Valid text must survive unchanged, while what is no character becomes U+FFFD
 * instead of failing the call. The size of wchar_t differs by platform, so some checks depend on
 * it.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace cassivo {
namespace {

const std::wstring kReplacement(1, wchar_t(0xFFFD));
const std::string kReplacementUtf8 = "\xEF\xBF\xBD";

TEST(TextConversion, ValidTextSurvivesBothWays) {
    // The case with a zero inside passes its length, 3, since a plain literal would stop at the
    // zero and leave only "a".
    const struct {
        const char* what;
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {"empty", L"", ""},
        {"ASCII with a zero inside", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
        {"two bytes", L"caf\x00e9", "caf\xC3\xA9"},
        {"three bytes", L"\x20ac \xFFFD", "\xE2\x82\xAC \xEF\xBF\xBD"},
        {"four bytes", L"Smile \U0001F4F7", "Smile \xF0\x9F\x93\xB7"},
        {"the last character", L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
}

TEST(TextConversion, InvalidUtf8IsReplacedSequenceBySequence) {
    const std::wstring r = kReplacement;
    // One replacement stands for a whole bad sequence, and the byte that cuts it short is read
    // afresh: E2 82 z gives one replacement and keeps z, and E2 C3 A9 gives one and then U+00E9. A
    // complete sequence with a forbidden value also counts once, so C0 80 gives one, but FF FE F8
    // gives three.
    const struct {
        const char* what;
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"a lone continuation byte", "a\x80z", L"a" + r + L"z"},
        {"bytes that never lead", "\xFF\xFE\xF8", r + r + r},
        {"a sequence cut short by a letter", "\xE2\x82z", r + L"z"},
        {"a sequence cut short by the end", "z\xF0\x9F\x93", L"z" + r},
        {"a sequence cut short by another", "\xE2\xC3\xA9", r + L"\x00e9"},
        {"an overlong zero", "\xC0\x80z", r + L"z"},
        {"an encoded surrogate", "\xED\xA0\x80z", r + L"z"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80z", r + L"z"},
        {"Latin-1", "Caf\xE9 \xA4", L"Caf" + r + L" " + r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
}

TEST(TextConversion, WhatIsNoCharacterInAWideStringBecomesTheReplacement) {
    const std::string r = kReplacementUtf8;
    // A lead surrogate without its trail consumes only itself, so the letter after it is kept and
    // D800 D800 gives two replacements.
    const struct {
        const char* what;
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {"a lone lead surrogate at the end", {L'a', wchar_t(0xD83D)}, "a" + r},
        {"a lone lead surrogate before a letter", {wchar_t(0xD83D), L'a'}, r + "a"},
        {"a lone trail surrogate", {wchar_t(0xDCF7), L'a'}, r + "a"},
        {"two lead surrogates", {wchar_t(0xD800), wchar_t(0xD800)}, r + r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
    }
    if constexpr (sizeof(wchar_t) == 4) { // numbers a 16-bit wchar_t cannot hold
        // Where wchar_t is signed, -1 lies below every upper bound, so a check against 0x10FFFF
        // alone would miss it.
        EXPECT_EQ(WideToUtf8({wchar_t(0x110000), wchar_t(-1)}), r + r);
    }
}

TEST(TextConversion, Utf16UnitsForThePhotoBooth) {
    EXPECT_EQ(ToUtf16(L""), u"");
    EXPECT_EQ(ToUtf16(L"Payment accepted"), u"Payment accepted");
    // Characters above U+FFFF become surrogate pairs: U+1F4F7 less 0x10000 is 0xF4F7, whose upper
    // and lower ten bits give D83D DCF7.
    EXPECT_EQ(ToUtf16(L"caf\x00e9 \x20ac \U0001F4F7 \U0010FFFF"), u"caf\u00e9 \u20ac \U0001F4F7 \U0010FFFF");
    if constexpr (sizeof(wchar_t) == 4) {
        // Characters UTF-16 cannot carry.
        const std::wstring invalid{wchar_t(0xD800), L'a', wchar_t(0xDC00), wchar_t(0x110000)};
        EXPECT_EQ(ToUtf16(invalid), u"\uFFFDa\uFFFD\uFFFD");
    } else {
        // A wide string already is UTF-16: its units go as they are.
        const std::wstring units{wchar_t(0xD800), L'a'};
        // The unpaired D800 stays here, although WideToUtf8 would replace it.
        EXPECT_EQ(ToUtf16(units), (std::u16string{char16_t(0xD800), u'a'}));
    }
}

} // namespace
} // namespace cassivo
