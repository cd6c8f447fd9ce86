#pragma once

#include "base/utilities/LogMessageDistributor.h"
#include "base/utilities/Singleton.h"

#include <atomic>

// Holds the process's one log-message distributor.
class CVMessageLogger : public kez::utils::TSingleton<CVMessageLogger, 5, CVMessageLogger>
{
public:
    CVMessageLogger() = default;
    ~CVMessageLogger() override;

    // Stores a clone of distributor (the caller keeps its own). False when one is
    // stored already (the first stays) or the clone is null.
    bool SetDistributor(const CVLogMessageDistributor& distributor);
    bool Register(const CVLogMessageDistributor& distributor) { return SetDistributor(distributor); }

    // Hands a clone of message to the stored distributor; false when none is stored or
    // the delivery failed. message stays the caller's.
    bool Distribute(const CVLogMessageBase& message);

    bool HasDistributor() const { return m_pDistributor.load() != nullptr; }

private:
    std::atomic<CVLogMessageDistributor*> m_pDistributor{nullptr};
};
