#pragma once

#include "gui/controls/IArchiveIconJobs.h"

// Icon jobs go through the access door like every archive job. The provider calls from its
// waiting thread while the user-interface thread waits for it; the door only waits for the
// job manager's thread, so nothing is sent to a window of the waiting user-interface thread.
class CArchiveIconJobs : public IArchiveIconJobs
{
public:
    // A refused job leaves its user data to the provider, which answers the request itself.
    bool AddJob(const CVJobArchiveGetIcon& job) override;
};
