// The fixed command lists of the three photo booth applications, in the order they are offered.
#include "actions/photo_booth_commands.h"

#include <iterator>

namespace cassivo {

namespace {

// The block comments give each name's position, counted from 0, so a name inserted or removed in
// the middle shifts all later ones and makes those numbers wrong. The profile names run in step
// with their positions: "Select profile n" stands at 88 + n and its "+ start" form at 108 + n, so
// profile 5 is at 93 and 113. Position 64 holds the entry marked as deprecated; it keeps its place
// in the list, and IsRetiredCommand recognises it by the marker in its text.
const wchar_t* const kFotivoCommands[] = {
    // 0-9
    L"No action", L"Start photobooth", L"Color photobooth start", L"B&W photobooth start",
    L"B&W (toning) photobooth start", L"Photo start", L"Video/GIF start", L"Photo info open",
    L"Photo info next", L"Photo info previous",
    // 10-19
    L"Photo info start", L"Photo info close", L"Video info open", L"Video info next", L"Video info previous",
    L"Video info start", L"Video info close", L"Photo select B&W mode", L"Photo select color mode",
    L"GIF select B&W mode",
    // 20-29
    L"GIF select color mode", L"Select B&W mode", L"Select color mode", L"Select filter 1",
    L"Select filter 2", L"Select filter 3", L"Select filter 4", L"Select filter 5", L"Select filter 6",
    L"Select B&W (toning)",
    // 30-39
    L"Color/B&W", L"Cycle color/B&W/filters", L"Green screen settings", L"Preview: accept",
    L"Preview: retake", L"Preview: abort", L"1 copy of prints", L"2 copies of prints", L"3 copies of prints",
    L"4 copies of prints",
    // 40-49
    L"5 copies of prints", L"6 copies of prints", L"7 copies of prints", L"8 copies of prints",
    L"9 copies of prints", L"Increase num prints", L"Decrease num prints",
    L"Display reprint selection screen", L"Reprint screen from video ready", L"Reprint photos",
    // 50-59
    L"Fast reprint photos", L"Confirm printing", L"Confirm printing (no prints)",
    L"Confirm printing (1 print)", L"Confirm printing (2 prints)", L"Confirm printing (3 prints)",
    L"Confirm printing (4 prints)", L"Confirm printing (5 prints)", L"Confirm printing (+ # prints)",
    L"Confirm printing (- # prints)",
    // 60-69
    L"Confirm printing (reset # prints)", L"Confirm printing (no JPEG copy)", L"Cancel printing",
    L"Cancel printing (special)", L"<deprecated>Sharing: Facebook upload", L"Sharing: Twitter tweet",
    L"Sharing: Send MMS/SMS", L"Sharing: Email photos", L"Sharing: Print photos", L"Sharing: Edit message",
    // 70-79
    L"Sharing: Close sharing screen", L"Sharing: Close without printing", L"Payment accepted",
    L"Payment cancelled", L"Display sharing screen", L"Switch from standby to ready",
    L"Switch from ready to standby", L"Toggle standby mode (F6)", L"Select photobooth mode",
    L"Select video booth mode",
    // 80-89
    L"Toggle video/photo booth mode", L"Select video booth+start", L"Select photobooth+start",
    L"Start video capture", L"Stop video capture", L"Start/stop video capture", L"Play video",
    L"Accept video", L"Reject video", L"Select profile 1",
    // 90-99
    L"Select profile 2", L"Select profile 3", L"Select profile 4", L"Select profile 5", L"Select profile 6",
    L"Select profile 7", L"Select profile 8", L"Select profile 9", L"Select profile 10", L"Select profile 11",
    // 100-109
    L"Select profile 12", L"Select profile 13", L"Select profile 14", L"Select profile 15",
    L"Select profile 16", L"Select profile 17", L"Select profile 18", L"Select random profile 3-10",
    L"Select random profile 11-18", L"Select profile 1 + start",
    // 110-119
    L"Select profile 2 + start", L"Select profile 3 + start", L"Select profile 4 + start",
    L"Select profile 5 + start", L"Select profile 6 + start", L"Select profile 7 + start",
    L"Select profile 8 + start", L"Select profile 9 + start", L"Select profile 10 + start",
    L"Select profile 11 + start",
    // 120-129
    L"Select profile 12 + start", L"Select profile 13 + start", L"Select profile 14 + start",
    L"Select profile 15 + start", L"Select profile 16 + start", L"Select profile 17 + start",
    L"Select profile 18 + start", L"Random profile 3-10 + start", L"Random profile 11-18 + start",
    L"Select next profile",
    // 130-139
    L"Select previous profile", L"User 1 PictureStyle", L"User 2 PictureStyle", L"User 3 PictureStyle",
    L"Auto PictureStyle", L"Standard PictureStyle", L"Portrait PictureStyle", L"Landscape PictureStyle",
    L"Neutral PictureStyle", L"Faithful PictureStyle",
    // 140-149
    L"Monochrome PictureStyle", L"Live view AF", L"Electronic zoom in", L"Electronic zoom out",
    L"Power zoom out", L"Power zoom in", L"Live view brighter", L"Live view darker", L"Run script",
    L"Run script (password)",
    // 150-152
    L"Setup creative filter", L"Setup creative filter (password)", L"Exit fullscreen photobooth"};

// Every iPad menu block: "menu" + the menu number + each of these, then the other three menus'
// "Open" commands and "Close".
const wchar_t* const kIPadMenuSuffixes[] = {L"Open",
                                            L"OpenPhoto",
                                            L"OpenGif",
                                            L"SwitchToStillsAndStart",
                                            L"SwitchToGifAndStart",
                                            L"ColorStyle",
                                            L"MonoStyle",
                                            L"SepiaStyle",
                                            L"ComicStyle",
                                            L"Filter1Style",
                                            L"Filter2Style",
                                            L"Filter3Style",
                                            L"Filter4Style",
                                            L"Filter5Style",
                                            L"Filter6Style",
                                            L"MirrorOff",
                                            L"MirrorLeftRight",
                                            L"MirrorTopBottom",
                                            L"SwapTopHalves",
                                            L"Mosaic2x2",
                                            L"SkinSmoothingOff",
                                            L"SkinSmoothingOn",
                                            L"VirtualPropOff",
                                            L"VirtualProp1",
                                            L"VirtualProp2",
                                            L"VirtualProp3",
                                            L"VirtualProp4",
                                            L"VirtualProp5",
                                            L"VirtualProp6",
                                            L"VirtualProp7",
                                            L"VirtualProp8",
                                            L"VirtualProp9",
                                            L"VirtualProp10",
                                            L"Profile1",
                                            L"Profile2",
                                            L"Profile3",
                                            L"Profile4",
                                            L"Profile5",
                                            L"Profile6",
                                            L"Profile7",
                                            L"Profile8",
                                            L"Profile9",
                                            L"Profile10",
                                            L"ProfileRandom1To5",
                                            L"ProfileRandom6To10",
                                            L"Sync",
                                            L"SyncCode",
                                            L"StatusScreen",
                                            L"CameraSettings",
                                            L"FrontCamera",
                                            L"RearCamera",
                                            L"SwitchCamera",
                                            L"IncreaseExpComp",
                                            L"DecreaseExpComp",
                                            L"ResetExpComp",
                                            L"ZoomIn",
                                            L"ZoomOut",
                                            L"ZoomReset",
                                            L"Exit"};

// The iPad list after the four menu blocks.
const wchar_t* const kIPadTail[] = {
    // 253-262
    L"slideshowPause", L"slideshowPlay", L"slideshowPrevious", L"slideshowNext", L"slideshowFirst",
    L"slideshowLast", L"slideshowDelete", L"qrRepeat", L"stillsToGif", L"gifToStills",
    // 263-272
    L"standBy", L"standbyToStills", L"standbyToGif", L"stillsStart", L"stillsInfoOpen", L"stillsInfoClose",
    L"stillsInfoNext", L"stillsInfoPrevious", L"stillsInfoStart", L"switchToStillsAndStart",
    // 273-282
    L"stillsPhotoAccept", L"stillsPhotoRetake", L"stillsPhotoAbort", L"stillsPrintsAccept",
    L"stillsPrintsAcceptWithoutPrinting", L"stillsPrintsReject", L"stillsPrintsIncrement",
    L"stillsPrintsDecrement", L"stillsShareEmail", L"stillsShareText",
    // 283-292
    L"stillsShareAirDrop", L"stillsShareShowPrintLayout", L"stillsShareShowSlideshow", L"stillsShareClose",
    L"gifStart", L"gifInfoOpen", L"gifInfoClose", L"gifInfoNext", L"gifInfoPrevious", L"gifInfoStart",
    // 293-302
    L"switchToGifAndStart", L"gifAccept", L"gifReject", L"gifShareEmail", L"gifShareText", L"gifShareAirDrop",
    L"gifShareClose", L"shareInfoOpen", L"shareInfoClose", L"shareInfoNext",
    // 303-312
    L"shareInfoPrevious", L"showGallery", L"galleryShareInfoOpen", L"galleryShareInfoClose",
    L"galleryShareInfoNext", L"galleryShareInfoPrevious", L"colorStyle", L"monoStyle", L"sepiaStyle",
    L"comicStyle",
    // 313-322
    L"filter1Style", L"filter2Style", L"filter3Style", L"filter4Style", L"filter5Style", L"filter6Style",
    L"nextStyle", L"mirrorOffStyle", L"mirrorLeftRightStyle", L"mirrorTopBottomStyle",
    // 323-332
    L"swapTopHalvesStyle", L"mosaic2x2Style", L"nextMirrorStyle", L"skinSmoothingOff", L"skinSmoothingOn",
    L"skinSmoothingToggle", L"virtualPropOff", L"virtualProp1", L"virtualProp2", L"virtualProp3",
    // 333-342
    L"virtualProp4", L"virtualProp5", L"virtualProp6", L"virtualProp7", L"virtualProp8", L"virtualProp9",
    L"virtualProp10", L"profile1", L"profile2", L"profile3",
    // 343-352
    L"profile4", L"profile5", L"profile6", L"profile7", L"profile8", L"profile9", L"profile10",
    L"profileRandom1To5", L"profileRandom6To10", L"profile1AndStart",
    // 353-362
    L"profile2AndStart", L"profile3AndStart", L"profile4AndStart", L"profile5AndStart", L"profile6AndStart",
    L"profile7AndStart", L"profile8AndStart", L"profile9AndStart", L"profile10AndStart", L"sync",
    // 363-372
    L"syncFromReady", L"syncFromStandby", L"syncCode", L"syncCodeFromReady", L"syncCodeFromStandby",
    L"statusScreen", L"cameraSettings", L"frontCamera", L"rearCamera", L"switchCamera",
    // 373-382
    L"increaseExpComp", L"decreaseExpComp", L"resetExpComp", L"zoomIn", L"zoomOut", L"zoomReset", L"exit",
    L"exitFromReady", L"exitFromStandby", L"galleryExit",
    // 383-392
    L"galleryPhotoEmail", L"galleryPhotoText", L"galleryPhotoAirDrop", L"galleryPhotoPrint",
    L"galleryPhotoExit", L"gallerySlideshowPrint", L"gallerySlideshowEmail", L"gallerySlideshowText",
    L"gallerySlideshowAirDrop", L"gallerySlideshowExit",
    // 393-402
    L"galleryGifEmail", L"galleryGifText", L"galleryGifAirDrop", L"galleryGifExit", L"galleryShareInfoOpen",
    L"Photo preview area", L"Print preview area", L"Print share preview area", L"GIF preview area",
    L"GIF share preview area",
    // 403-411
    L"Live view area", L"Share live view area", L"Gallery thumbnail area", L"Gallery preview area",
    L"Gallery slideshow preview area", L"Gallery GIF preview area", L"Slideshow area",
    L"Stills share QR code", L"GIF share QR code"};

// These three names are spelled exactly as at positions 0, 72 and 73 of the first list, so a name
// alone does not tell which list it came from.
const wchar_t* const kKioskCommands[] = {L"No action", L"Payment accepted", L"Payment cancelled"};

// Sets both the number of menu blocks and the number of links inside each block. A block has 59
// suffixes, 3 links to the other menus and 1 close command, 63 names in all. With 5 menus a block
// would have 64 names and the tail would start at 1 + 5 * 64 = 321 instead of 253, so the position
// comments in kIPadTail would no longer hold.
constexpr int kIPadMenus = 4;

// Generates the four menu blocks, which differ only in their numbers, and then copies the tail,
// which follows no such pattern. The order of the steps is the order of the list: position 0 is
// "No action", menu 1 takes 1 to 63, menu 2 takes 64 to 126, menu 3 takes 127 to 189, menu 4 takes
// 190 to 252, and the tail takes 253 to 411, which makes 412 entries.
std::vector<PhotoBoothCommand> BuildIPadCommands() {
    // The braces make this a list of one entry. That entry is what shifts the first menu block to
    // position 1.
    std::vector<PhotoBoothCommand> list{L"No action"};
    // Menus are numbered from 1 because the number becomes part of the name. Name s of the suffix
    // table, counted from 0, lands at 1 + 63 * (menu - 1) + s, so "menu2Open" is at 64 and
    // "menu2Exit" at 122.
    for (int menu = 1; menu <= kIPadMenus; ++menu) {
        // Has to be a wstring: the suffixes are plain pointers, and two pointers cannot be joined
        // with +.
        const std::wstring prefix = L"menu" + std::to_wstring(menu);
        for (const wchar_t* suffix : kIPadMenuSuffixes)
            list.push_back(prefix + suffix);
        for (int other = 1; other <= kIPadMenus; ++other) {
            // A menu gets no link to itself. Menu 2 adds "menu2Menu1Open", "menu2Menu3Open" and
            // "menu2Menu4Open" at 123 to 125, in rising order.
            if (other != menu)
                list.push_back(prefix + L"Menu" + std::to_wstring(other) + L"Open");
        }
        // Closes the block after the links, for menu 1 at position 63 and for menu 4 at 252, right
        // before the tail.
        list.push_back(prefix + L"Close");
    }
    // The tail repeats one name: "galleryShareInfoOpen" stands at 305 and again at 397. A search
    // by name from the front stops at 305, so a name does not identify a single position in this
    // list.
    list.insert(list.end(), std::begin(kIPadTail), std::end(kIPadTail));
    return list;
}

} // namespace

// Hands out one shared list, not a copy. It is built on the first call, which C++ guarantees to
// happen once even when threads race for it, and the reference stays good until the program's
// static objects are destroyed. Being const, it can be read from several threads without a lock.
const std::vector<PhotoBoothCommand>& FotivoCommands() {
    // The size comes from the array itself, so a name added to the table needs no count changed
    // here. The table holds only pointers to literals and is ready before any code runs, so the
    // first call may even come from another static initialiser.
    static const std::vector<PhotoBoothCommand> list(std::begin(kFotivoCommands), std::end(kFotivoCommands));
    return list;
}

const std::vector<PhotoBoothCommand>& IPadCommands() {
    // Runs the builder on the first call only; later calls return the same 412 entries without
    // joining any strings again.
    static const std::vector<PhotoBoothCommand> list = BuildIPadCommands();
    return list;
}

const std::vector<PhotoBoothCommand>& KioskCommands() {
    static const std::vector<PhotoBoothCommand> list(std::begin(kKioskCommands), std::end(kKioskCommands));
    return list;
}

// Tells from the text alone whether a name is marked as retired, with no look into the lists. The
// marker counts anywhere in the name but must match in letter case. Among the lists here one name
// carries it, at position 64 of the first list; an empty name gives false.
bool IsRetiredCommand(const std::wstring& name) {
    // The comparison with npos matters: in that entry the marker stands at position 0, which would
    // read as false if the result of find were used as a condition.
    return name.find(L"<deprecated>") != std::wstring::npos;
}

} // namespace cassivo
