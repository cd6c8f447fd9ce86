#include "base/abstractdata/RowSessionHistory.h"

#include "base/utilities/ProcessorFrequency.h"

#include <limits>

namespace {

const std::wstring& EmptyText()
{
    static const std::wstring empty;
    return empty;
}

} // namespace

CRowSessionHistory::CRowSessionHistory(const long& sessionId, const std::wstring& sessionName,
                                       const std::uint64_t& locked, const std::uint64_t& released,
                                       const std::wstring& action, const unsigned int& threadId, const bool& forced,
                                       std::int64_t frequency)
{
    AddColumn(eColSessionId, sessionId);
    AddHolder(eColSessionName, ADp<std::wstring>(&sessionName));
    AddColumn(eColLocked, locked);
    AddColumn(eColReleased, released);
    // A release before the lock (a counter read on another processor) counts as none.
    const std::uint64_t delta = released != 0 && released >= locked ? released - locked : 0;
    const std::int64_t ticksPerSecond = frequency > 0 ? frequency : CProcessorFrequency::GetFrequency();
    // Multiplied first, so whole numbers of units stay exact.
    const double ticks = static_cast<double>(delta);
    const double perSecond = static_cast<double>(ticksPerSecond > 0 ? ticksPerSecond : 1);
    AddColumn(eColDurationMs, ticks * 1000.0 / perSecond);
    const double micro = ticks * 1000000.0 / perSecond;
    // Beyond the 64-bit range the conversion is undefined: such spans are kept at the limit.
    const std::uint64_t us =
        micro < 18446744073709551616.0 ? static_cast<std::uint64_t>(micro) : std::numeric_limits<std::uint64_t>::max();
    AddColumn(eColDurationUs, us);
    AddHolder(eColAction, ADp<std::wstring>(&action));
    AddColumn(eColThreadId, threadId);
    AddColumn(eColForced, forced);
}

CRowSessionHistory::~CRowSessionHistory() = default;

CRow* CRowSessionHistory::CreateNew() const
{
    return new CRowSessionHistory(0, EmptyText(), 0, 0, EmptyText(), 0, false, 1);
}

const std::wstring* CRowSessionHistory::GetSessionName() const
{
    const AD<std::wstring>* holder = GetColumnHolder<std::wstring>(eColSessionName);
    return holder ? holder->Get() : nullptr;
}

const std::wstring* CRowSessionHistory::GetAction() const
{
    const AD<std::wstring>* holder = GetColumnHolder<std::wstring>(eColAction);
    return holder ? holder->Get() : nullptr;
}
