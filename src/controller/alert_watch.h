// What needs a person, as a regular tick left it, handed to the booth's alerts: the vends the
// action engine ended as failed since the last call (told at once; while alerts are off they are
// dropped, never kept for later), the adapter not connected while automatic connect is on, the
// photo booth application not found while the reader is enabled, and the journal's rows waiting
// outside their month's file. What the alerts' sender has to tell goes to the event log. Called
// on the window's thread, it never waits on the network.
#pragma once

#include "alerts/booth_alerts.h"
#include "controller/payment_controller.h"
#include "journal/payment_journal.h"
#include "link/reader_session.h"
#include "settings/settings.h"

#include <chrono>

namespace cassivo {

// now: on the steady clock the alerts' minutes are counted on; journal: none while there is none.
void WatchForAlerts(BoothAlerts& alerts, PaymentController& controller, const CVUR2URA& session,
                    const Settings& settings, const PaymentJournal* journal, std::chrono::milliseconds now);
// What the alerts' sender has to tell, into the event log; also as soon as the sender says a
// notice waits (BoothAlerts::OnNotice).
void TellAlertNotices(BoothAlerts& alerts, EventLog& log);

} // namespace cassivo
