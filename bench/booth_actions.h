// The photo booth of the benchmarks, in authorization first mode: the reader is enabled in INIT
// whatever the photo booth shows, a customer's card is charged 1.50 for product 3 while it shows
// "Ready", and the approval is acknowledged with "Payment accepted", on which the photo booth
// starts taking photos.
// scripts/bench gives cassivo.exe the same actions through the registry.
#pragma once

#include "settings/settings.h"
#include "support/booth_actions.h"

#include <string>

namespace cassivo::bench {

using testing::kAccepted;
using testing::MakeAction;
inline constexpr const wchar_t* kBoothCaptionPrefix = testing::kBoothCaption;
inline constexpr wchar_t kReady[] = L"Ready";
inline constexpr wchar_t kTakingPhotos[] = L"Taking photos";

// Connected automatically to COM1 alone, authorization first, the three actions in mode 0.
inline Settings BoothSettings() {
    Settings settings;
    settings.autoConnect = true;
    settings.minComPort = 1;
    settings.maxComPort = 2;
    settings.alwaysIdle = false;
    CPhotoBoothAction pay = MakeAction(L"Pay", ReaderState::CREDIT, kReady);
    pay.amount = 150;
    pay.product = 3;
    CPhotoBoothAction paid = MakeAction(L"Paid", ReaderState::RESULT, kReady);
    paid.command = kAccepted;
    CPhotoBoothAction enable = MakeAction(L"Enable", ReaderState::INIT, L".*");
    enable.isRegEx = true;
    settings.fotivoActions = {enable, pay, paid};
    return settings;
}

} // namespace cassivo::bench
