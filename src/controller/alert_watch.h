// What needs a person, as a regular tick left it, handed to the booth's alerts: the vends the
// action engine ended as failed since the last call (told at once; while alerts are off they are
// dropped, never kept for later), the adapter not connected while automatic connect is on, the
// photo booth application not found while the reader is enabled, and the journal's rows waiting
// outside their month's file. What the alerts' sender has to tell goes to the event log. Called
// on the window's thread, it never waits on the network.
#pragma once

#include "alerts/booth_alerts.h"
#include "alerts/heartbeat.h"
#include "controller/payment_controller.h"
#include "journal/payment_journal.h"
#include "link/reader_session.h"
#include "settings/settings.h"

#include <chrono>

namespace cassivo {

// now: on the steady clock the alerts' minutes are counted on; journal: none while there is none.
void WatchForAlerts(BoothAlerts& alerts, PaymentController& controller, const CVUR2URA& session,
                    const Settings& settings, const PaymentJournal* journal, std::chrono::milliseconds now);
// What the alerts' sender or the heartbeat has to tell, into the event log: at each regular tick,
// and as soon as they say a notice waits (their OnNotice).
void LogNotices(const std::vector<std::wstring>& notices, EventLog& log);

// Why the booth cannot take payments now, in words, for the heartbeat; empty when it can: the card
// reader connected, the photo booth application found, the journal's rows in their files.
std::wstring WhyNoPayments(bool connected, bool boothFound, bool journalWritten);
// At the end of each regular tick: tells the heartbeat whether the booth can take payments, and
// what it has to tell goes to the event log (also as soon as it says a notice waits).
void WatchHeartbeat(Heartbeat& heartbeat, PaymentController& controller, const CVUR2URA& session,
                    const PaymentJournal* journal);

} // namespace cassivo
