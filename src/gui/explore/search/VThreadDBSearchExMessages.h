#pragma once

#include "base/options/DynamicCastEnabler.h"
#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <vector>

class CRowFilesForVListCtrlIIS;

// The four messages a server search thread posts to its window. Each carries the server id
// in the wParam.
struct SDBSearchExMessages
{
    // lParam: a CVMessageDBSearchExProgressInfo* (the progress value), owned by the receiver.
    static const UINT m_stcuiProgress;
    // lParam: a CVMessageDBSearchExRowFiles* with 1 to 100 rows; the receiver owns the
    // message and takes the rows.
    static const UINT m_stcuiAddRowFiles;
    // lParam: a CVMessageDBSearchExProgressInfo* (the number found), owned by the receiver.
    static const UINT m_stcuiDone;
    // lParam: the status code, no object: bits 28 to 31 the kind, bits 0 to 27 the error.
    static const UINT m_stcuiFinished;
};

class CVMessageDBSearchExProgressInfo : public CDynamicCastEnabler
{
public:
    explicit CVMessageDBSearchExProgressInfo(std::int32_t value) : m_iValue(value) {}
    std::int32_t m_iValue = 0;
};

// A batch of found rows. The destructor frees the vector only; the rows belong to whoever
// takes the message. A message that is never delivered deletes its rows too (see the
// registration of m_stcuiAddRowFiles).
class CVMessageDBSearchExRowFiles : public CDynamicCastEnabler
{
public:
    static constexpr std::size_t kBatchSize = 100;

    CVMessageDBSearchExRowFiles() { m_vecRows.reserve(kBatchSize); }
    // Deletes the rows and empties the vector; for a sender or receiver that drops a batch.
    void DeleteRows();

    std::vector<CRowFilesForVListCtrlIIS*> m_vecRows;
};

// Status kinds of m_stcuiFinished.
enum EDBSearchExFinishKind : std::uint32_t
{
    eSearchFinishedNormally = 0,
    eSearchFinishedStopped = 1,
    eSearchFinishedNoSession = 2,
    eSearchFinishedNoSessionGiven = 3,
    eSearchFinishedStartFailed = 4,
};

// The status code of m_stcuiFinished: the kind in bits 28 to 31, the error in bits 0 to 27.
constexpr std::uint32_t MakeSearchFinishedCode(std::uint32_t kind, std::uint32_t error)
{
    return (kind << 28) | (error & 0x0FFFFFFFu);
}
// The kind of a status code.
constexpr std::uint32_t SearchFinishedKind(std::uint32_t code)
{
    return code >> 28;
}
// The error of a status code, widened back to a negative value when bits 16 to 27 are set.
constexpr std::int32_t SearchFinishedError(std::uint32_t code)
{
    std::uint32_t error = code & 0x0FFFFFFFu;
    if ((error & 0x0FFF0000u) == 0x0FFF0000u)
        error |= 0xF0000000u;
    return static_cast<std::int32_t>(error);
}
