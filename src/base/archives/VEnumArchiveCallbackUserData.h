#pragma once

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/options/DynamicCastEnabler.h"

#include <memory>

// What an enumeration of the archive library hands its callback: the job, an optional
// found flag (set by the first entry, which ends the enumeration) and the row of the
// current entry.
template <class T> class CVEnumArchiveCallbackUserData : public CDynamicCastEnabler
{
public:
    explicit CVEnumArchiveCallbackUserData(T* pJob, bool* pbFound = nullptr) : m_pJob(pJob), m_pbFound(pbFound) {}

    T* m_pJob;
    bool* m_pbFound;
    std::unique_ptr<CRowFilesForVListCtrlIIS> m_pRow;
};
