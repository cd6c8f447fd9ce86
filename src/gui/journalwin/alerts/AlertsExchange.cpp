/*
 * Holds one process-wide pointer to the installed alerts exchange, not owned here, and hands it to
 * whoever asks.
 */
#include "gui/journalwin/alerts/AlertsExchange.h"

namespace kez::alerts {

namespace {

IAlertsExchange* g_exchange = nullptr;

} // namespace

IAlertsExchange* SetAlertsExchange(IAlertsExchange* exchange)
{
    IAlertsExchange* previous = g_exchange;
    g_exchange = exchange;
    return previous;
}

IAlertsExchange* GetAlertsExchange()
{
    return g_exchange;
}

} // namespace kez::alerts
