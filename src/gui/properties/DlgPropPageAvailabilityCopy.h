#pragma once

#include <vector>

class CRowFiles;
class CWnd;

namespace kez::properties {

// The direct copy of objects from one server to another that the Availability page offers
// from a row. The copy itself runs in a window of its own; until one is installed the copy
// is not available: the page greys its commands, and a copy asked for anyway says so.
class IAvailabilityDirectCopy
{
public:
    virtual ~IAvailabilityDirectCopy() = default;

    virtual bool IsAvailable() const { return false; }
    // Checks that the copy may run between the two servers (telling the user why not) and
    // hands it the rows, which stay the caller's. False when nothing was started.
    virtual bool Copy(unsigned short sourceServer, const std::vector<const CRowFiles*>& rows,
                      unsigned short targetServer, CWnd* pParent);
};

// p is not owned and must outlive every use; null installs the default again. Answers the
// one replaced.
IAvailabilityDirectCopy* SetAvailabilityDirectCopy(IAvailabilityDirectCopy* p);
// Never null.
IAvailabilityDirectCopy& GetAvailabilityDirectCopy();

} // namespace kez::properties
