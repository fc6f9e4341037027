#include "alerts/alert_service.h"

#include <array>
#include <string>

namespace cassivo {

namespace {

struct ServiceRow {
    const wchar_t* name;
    const wchar_t* choice;
};
// In the order of the enum.
constexpr std::array<ServiceRow, static_cast<std::size_t>(kLastAlertService) + 1> kServices = {{
    {L"Automatic", L"Automatic (by address)"},
    {L"Generic JSON", L"Generic JSON (Mattermost, Rocket.Chat, programs)"},
    {L"Slack", L"Slack"},
    {L"Discord", L"Discord"},
    {L"Google Chat", L"Google Chat"},
    {L"Microsoft Teams", L"Microsoft Teams (Workflows)"},
    {L"Telegram", L"Telegram"},
    {L"ntfy", L"ntfy"},
}};
constexpr std::array<const wchar_t*, kServices.size()> kChoices = [] {
    std::array<const wchar_t*, kServices.size()> choices{};
    for (std::size_t i = 0; i < kServices.size(); ++i)
        choices[i] = kServices[i].choice;
    return choices;
}();

// The host is the domain itself or one of its subdomains.
bool InDomain(const std::wstring& host, const std::wstring& domain) {
    return host == domain || host.ends_with(L"." + domain);
}

// The hosts each service gives its incoming addresses on (the parsed host is in lower case).
AlertService ServiceOfHost(const std::wstring& host) {
    if (host == L"hooks.slack.com")
        return AlertService::Slack;
    if (InDomain(host, L"discord.com") || InDomain(host, L"discordapp.com"))
        return AlertService::Discord;
    if (host == L"chat.googleapis.com")
        return AlertService::GoogleChat;
    // Teams Workflows (Power Automate, Logic Apps), and the connectors before them.
    if (host.ends_with(L".logic.azure.com") || host.ends_with(L".powerplatform.com") ||
        host.ends_with(L".webhook.office.com"))
        return AlertService::Teams;
    if (host == L"api.telegram.org")
        return AlertService::Telegram;
    if (host == L"ntfy.sh")
        return AlertService::Ntfy;
    return AlertService::Generic;
}

} // namespace

AlertService ServiceOf(const NotificationAddress& address, AlertService chosen) {
    return chosen == AlertService::Automatic ? ServiceOfHost(address.host) : chosen;
}

const wchar_t* AlertServiceName(AlertService service) {
    return kServices.at(static_cast<std::size_t>(service)).name;
}

std::span<const wchar_t* const> AlertServiceChoices() {
    return kChoices;
}

} // namespace cassivo
