// The standard actions of every mode and way of working, as Standard actions... fills them in from
// the help's worked examples at typed prices, take payments end to end: the session's real loop on
// the adapter model, the real controller over a desktop that holds each application's windows.
// What is checked is what passes on the wire (the price and product the reader is asked for, the
// vend completed or not) and what reaches the photo booth.
#include "reliability/payment_rig.h"
#include "settings/photo_booth_apps.h"
#include "settings/standard_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cassivo {
namespace {

using namespace std::chrono_literals;
using testing::PaymentRig;

// The photo booth application of a mode on the rig's desktop, showing a status as it shows it.
class Booth {
public:
    Booth(PaymentRig& rig, ConnectionMode mode) : rig(rig), mode(mode) {
        if (mode == ConnectionMode::Fotivo)
            return;
        rig.CloseBooth();
        if (mode == ConnectionMode::IPad) {
            window = rig.desktop.AddWindow(L"Viscora v1.2");
            rig.desktop.AddChild(window, L"Static", L"Orvane Booth for iPad");
            rig.desktop.AddChild(window, L"Static", L"Connected to Booth iPad");
            statusText = rig.desktop.AddChild(window, L"Static", L"Photo booth\r\nStatus: Ready");
            rig.desktop.AddChild(window, L"Static", L"Sync: on"); // Viscora shows at least four texts
        } else {
            window = rig.desktop.AddWindow(L"Orvane Kiosk - Ready");
        }
    }
    void Show(const std::wstring& status) {
        if (mode == ConnectionMode::Fotivo)
            rig.Show(status);
        else if (mode == ConnectionMode::IPad)
            rig.desktop.SetText(statusText, L"Photo booth\r\nStatus: " + status);
        else
            rig.desktop.SetText(window, L"Orvane Kiosk - " + status);
    }

private:
    PaymentRig& rig;
    ConnectionMode mode;
    WindowHandle window = 0;
    WindowHandle statusText = 0;
};

// What the booth shows when a customer may buy a product, and what the reader must then be asked.
struct Product {
    const wchar_t* status;
    int amount;
    int product;
};

TEST(StandardActionsPayment, EveryModeAndWayTakesApprovedDeclinedAndBusyPayments) {
    const struct {
        ConnectionMode mode;
        bool selectionFirst;
        std::vector<const wchar_t*> prices; // as typed
        std::vector<Product> products;
    } cases[] = {
        {ConnectionMode::Fotivo, true, {L"5.00"}, {{L"Ready", 500, 1}}},
        {ConnectionMode::Fotivo, false, {L"5,00"}, {{L"Ready", 500, 1}}},
        {ConnectionMode::IPad, true, {L"3.50"}, {{L"Ready", 350, 1}}},
        {ConnectionMode::IPad, false, {L"3"}, {{L"Ready", 300, 1}}},
        {ConnectionMode::Kiosk,
         true,
         {L"6.00", L"2.50"},
         {{L"Ready - prints", 600, 1}, {L"Ready - GIF", 250, 2}}},
        {ConnectionMode::Kiosk,
         false,
         {L"6.00", L"2.50"},
         {{L"Ready - prints", 600, 1}, {L"Ready - GIF", 250, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WorkedExampleId(c.mode, c.selectionFirst));
        Settings settings = testing::BoothSettings();
        settings.fotivoActions.clear();
        settings.connectionMode = c.mode;
        settings.alwaysIdle = c.selectionFirst;
        const ActionList* example = WorkedExampleOf(c.mode, c.selectionFirst);
        ASSERT_NE(example, nullptr);
        std::vector<int> amounts;
        for (const wchar_t* typed : c.prices)
            amounts.push_back(ParsePrice(typed, kDefaultDecimalPlaces).amount.value_or(0));
        ActionsOfMode(settings, c.mode) = PricedActions(*example, amounts);

        PaymentRig rig(settings);
        Booth booth(rig, c.mode);
        booth.Show(c.products[0].status);
        ASSERT_TRUE(rig.ReachIdle());
        auto& reader = rig.adapter.model;
        // The customer pays (authorization first: presents a card first) and the reader is asked
        // for the product's price.
        auto vendFor = [&](const Product& product) {
            booth.Show(product.status);
            if (!c.selectionFirst && !rig.RunUntil([&] { return reader.PresentCard(rig.clock.Now()); }, 5s))
                return false;
            return rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Vend; }) &&
                   reader.LastPrice() == product.amount && reader.LastProduct() == product.product;
        };
        // The booth goes on as it does once it has heard of the payment, and comes back ready.
        auto boothMovesOn = [&] {
            booth.Show(L"Taking photos");
            rig.Run(3s);
        };
        for (const Product& product : c.products) {
            SCOPED_TRACE(::testing::Message() << "product " << product.product);
            int completed = reader.Completed();
            std::size_t accepted = rig.Acknowledgements();
            ASSERT_TRUE(vendFor(product));
            reader.Approve();
            EXPECT_TRUE(rig.RunUntil([&] { return reader.Completed() == completed + 1; }));
            EXPECT_EQ(rig.Acknowledgements(), accepted + 1);
            boothMovesOn();

            std::size_t cancelled = rig.Sent(testing::kCancelled);
            ASSERT_TRUE(vendFor(product));
            reader.Decline();
            EXPECT_TRUE(rig.RunUntil([&] { return rig.Sent(testing::kCancelled) == cancelled + 1; }));
            boothMovesOn();
            EXPECT_EQ(reader.Completed(), completed + 1);
            EXPECT_EQ(rig.Acknowledgements(), accepted + 1);
        }
        if (!c.selectionFirst) {
            // A card presented while photos are being taken is given back: no vend, nothing told.
            int vends = reader.Vends();
            std::size_t sent = rig.desktop.sent.size();
            booth.Show(L"Taking photos");
            rig.Run(2s);
            ASSERT_TRUE(reader.PresentCard(rig.clock.Now()));
            EXPECT_TRUE(rig.RunUntil([&] { return rig.Adapter() == mdbsim::State::Idle; }, 5s));
            EXPECT_EQ(reader.Vends(), vends);
            EXPECT_EQ(rig.desktop.sent.size(), sent);
        }
        EXPECT_EQ(rig.ledger.breaches, std::vector<std::string>{});
    }
}

} // namespace
} // namespace cassivo
