#pragma once

// The export and import of alerts to and from XML files, which the alerts view runs for its
// Export and Import commands. Installed by the exchange's own subsystem; while none is
// installed, both commands stay disabled.

class CAlertsView;

namespace kez::alerts {

class IAlertsExchange
{
public:
    virtual ~IAlertsExchange() = default;
    // The view's selected alerts into a file the user chooses; false when nothing was written.
    virtual bool Export(CAlertsView& view) = 0;
    // Alerts of a file the user chooses onto the view's server; false when nothing was
    // imported. The view searches again afterwards when it returns true.
    virtual bool Import(CAlertsView& view) = 0;
};

// Answers the previous one; null removes it.
IAlertsExchange* SetAlertsExchange(IAlertsExchange* exchange);
IAlertsExchange* GetAlertsExchange();

} // namespace kez::alerts
