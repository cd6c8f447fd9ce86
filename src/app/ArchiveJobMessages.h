#pragma once

#include "gui/shell/seams/ShellSeams.h"

// The main frame's end drops the archive-job messages still queued for every window that
// asked the access door for jobs.
class CArchiveJobMessages : public kez::shell::IArchiveJobMessages
{
public:
    void DiscardPendingMessages() override;
};
