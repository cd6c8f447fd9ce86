#pragma once

// The Availability page's direct copy: opens the copy window of the action log for the rows,
// towards the target server's root, where the copy's analysis takes over.

#include "gui/properties/DlgPropPageAvailabilityCopy.h"

namespace kez::app {

class CAvailabilityDirectCopyOfApp : public kez::properties::IAvailabilityDirectCopy
{
public:
    // Only with the copy's analysis dialog.
    bool IsAvailable() const override;
    bool Copy(unsigned short sourceServer, const std::vector<const CRowFiles*>& rows, unsigned short targetServer,
              CWnd* pParent) override;
};

// Answers the one replaced.
kez::properties::IAvailabilityDirectCopy* InstallAvailabilityDirectCopy();

} // namespace kez::app
