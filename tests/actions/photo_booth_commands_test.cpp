#include "actions/photo_booth_commands.h"
#include "settings/photo_booth_apps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace cassivo {
namespace {

using Names = std::vector<PhotoBoothCommand>;

size_t Count(const Names& names, const std::wstring& name) {
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

ptrdiff_t IndexOf(const Names& names, const std::wstring& name) {
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : it - names.begin();
}

TEST(CommandLists, SizesAndEnds) {
    struct Case {
        const Names& list;
        size_t size;
        std::wstring second;
        std::wstring last;
    } cases[] = {
        {FotivoCommands(), 153, L"Start photobooth", L"Exit fullscreen photobooth"},
        {IPadCommands(), 412, L"menu1Open", L"GIF share QR code"},
        {KioskCommands(), 3, L"Payment accepted", L"Payment cancelled"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.list.size(), c.size);
        EXPECT_EQ(c.list[0], L"No action");
        EXPECT_EQ(c.list[1], c.second);
        EXPECT_EQ(c.list.back(), c.last);
    }
}

TEST(CommandLists, FotivoPositions) {
    const Names& list = FotivoCommands();
    std::map<size_t, std::wstring> expected = {
        {9, L"Photo info previous"},        {31, L"Cycle color/B&W/filters"},
        {63, L"Cancel printing (special)"}, {64, L"<deprecated>Sharing: Facebook upload"},
        {65, L"Sharing: Twitter tweet"},    {72, L"Payment accepted"},
        {73, L"Payment cancelled"},         {107, L"Select random profile 3-10"},
        {129, L"Select next profile"},      {149, L"Run script (password)"},
    };
    for (const auto& [index, name] : expected)
        EXPECT_EQ(list.at(index), name) << index;
}

// The menu blocks are generated: every boundary of every block, and a name from the middle.
TEST(CommandLists, IPadMenuBlocks) {
    const Names& list = IPadCommands();
    std::map<size_t, std::wstring> expected = {
        {1, L"menu1Open"},
        {2, L"menu1OpenPhoto"},
        {3, L"menu1OpenGif"},
        {34, L"menu1Profile1"},
        {59, L"menu1Exit"},
        {60, L"menu1Menu2Open"},
        {61, L"menu1Menu3Open"},
        {62, L"menu1Menu4Open"},
        {63, L"menu1Close"},
        {64, L"menu2Open"},
        {122, L"menu2Exit"},
        {123, L"menu2Menu1Open"},
        {124, L"menu2Menu3Open"},
        {125, L"menu2Menu4Open"},
        {126, L"menu2Close"},
        {127, L"menu3Open"},
        {185, L"menu3Exit"},
        {186, L"menu3Menu1Open"},
        {187, L"menu3Menu2Open"},
        {188, L"menu3Menu4Open"},
        {189, L"menu3Close"},
        {190, L"menu4Open"},
        {191, L"menu4OpenPhoto"},
        {219, L"menu4VirtualProp7"},
        {248, L"menu4Exit"},
        {249, L"menu4Menu1Open"},
        {250, L"menu4Menu2Open"},
        {251, L"menu4Menu3Open"},
        {252, L"menu4Close"},
        {253, L"slideshowPause"},
        {305, L"galleryShareInfoOpen"},
        {397, L"galleryShareInfoOpen"},
        {398, L"Photo preview area"},
    };
    for (const auto& [index, name] : expected)
        EXPECT_EQ(list.at(index), name) << index;
    for (size_t i = 1; i <= 252; ++i) {
        std::wstring prefix = L"menu" + std::to_wstring((i - 1) / 63 + 1);
        EXPECT_EQ(list[i].compare(0, prefix.size(), prefix), 0) << i;
    }
}

// A slip in a list shows as a name that occurs twice; only the iPad list has one, on purpose.
TEST(CommandLists, NamesAreUniqueButOne) {
    for (const Names* list : {&FotivoCommands(), &IPadCommands(), &KioskCommands()}) {
        std::map<std::wstring, int> seen;
        for (const PhotoBoothCommand& name : *list)
            ++seen[name];
        for (const auto& [name, count] : seen) {
            if (name != L"galleryShareInfoOpen") {
                EXPECT_EQ(count, 1) << name;
            }
        }
    }
    EXPECT_EQ(Count(IPadCommands(), L"galleryShareInfoOpen"), 2u);
}

TEST(RetiredCommand, ContainsTheMarkerExactly) {
    struct Case {
        std::wstring name;
        bool retired;
    } cases[] = {
        {L"<deprecated>Sharing: Facebook upload", true},
        {L"Old <deprecated>", true},
        {L"a<deprecated>b", true},
        {L"<deprecated>", true},
        {L"", false},
        {L"<Deprecated>Sharing: Facebook upload", false},
        {L"deprecated", false},
        {L"<deprecated", false},
        {L"Sharing: Twitter tweet", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRetiredCommand(c.name), c.retired) << c.name;

    size_t retired = 0;
    for (const Names* list : {&FotivoCommands(), &IPadCommands(), &KioskCommands()})
        retired += static_cast<size_t>(std::count_if(list->begin(), list->end(), IsRetiredCommand));
    EXPECT_EQ(retired, 1u);
}

TEST(OfferedCommands, FotivoLeavesTheRetiredEntryOut) {
    for (int mode : {0, 7, -1, 3}) {
        Names offered = OfferedCommandNames(static_cast<ConnectionMode>(mode));
        ASSERT_EQ(offered.size(), 152u) << mode;
        EXPECT_EQ(offered[0], L"No action");
        EXPECT_EQ(offered[1], L"Start photobooth");
        EXPECT_EQ(offered.back(), L"Exit fullscreen photobooth");
        EXPECT_EQ(IndexOf(offered, L"<deprecated>Sharing: Facebook upload"), -1);
        ptrdiff_t special = IndexOf(offered, L"Cancel printing (special)");
        ASSERT_GE(special, 0);
        EXPECT_EQ(offered[static_cast<size_t>(special) + 1], L"Sharing: Twitter tweet");
        // Apart from the retired entry, list order is kept.
        Names expected = FotivoCommands();
        expected.erase(expected.begin() + 64);
        EXPECT_EQ(offered, expected);
    }
}

TEST(OfferedCommands, IPadAndKioskOfferEverything) {
    Names ipad = OfferedCommandNames(ConnectionMode::IPad);
    EXPECT_EQ(ipad, IPadCommands());
    EXPECT_EQ(Count(ipad, L"galleryShareInfoOpen"), 2u);
    EXPECT_EQ(ipad.back(), L"GIF share QR code");

    EXPECT_EQ(OfferedCommandNames(ConnectionMode::Kiosk),
              (Names{L"No action", L"Payment accepted", L"Payment cancelled"}));

    for (const std::wstring name : {L"Payment accepted", L"Payment cancelled"}) {
        EXPECT_EQ(Count(OfferedCommandNames(ConnectionMode::Fotivo), name), 1u);
        EXPECT_EQ(Count(OfferedCommandNames(ConnectionMode::Kiosk), name), 1u);
    }
}

} // namespace
} // namespace cassivo
