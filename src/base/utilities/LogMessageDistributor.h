#pragma once

#include "base/utilities/LogMessageBase.h"

// Delivers log messages to their receiver (the application's distributor sends them
// to its main window). A distributor that cannot deliver deletes the message.
class CVLogMessageDistributor
{
public:
    virtual ~CVLogMessageDistributor() = default;

    // Takes ownership of message; false (message deleted) when it was not delivered.
    virtual bool Distribute(CVLogMessageBase* message)
    {
        delete message;
        return false;
    }

    // A new distributor of the same class with the same target.
    virtual CVLogMessageDistributor* Clone() const = 0;
};
