/*
 * Joins the clonable job base for T with the base that holds the row request, so that a job kind
 * gets both by deriving once. The constructor just splits its arguments between them.
 */
#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/archives/VJobArchiveGetRowsBase.h"

// The base of the archive job kinds T that deliver file rows.
template <class T> class CVJobArchiveClonableGetRowBase : public CVJobArchiveClonable<T>, public CVJobArchiveGetRowsBase
{
public:
    CVJobArchiveClonableGetRowBase(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                                   CVJobUserData* pUserData, bool abortable, const std::vector<CUUID>& uuids,
                                   std::uint16_t typeFilter, bool recursive, std::uint32_t columnMask)
        : CVJobArchiveClonable<T>(archive, jobType, hWndReceiver, pUserData, abortable),
          CVJobArchiveGetRowsBase(uuids, typeFilter, recursive, columnMask)
    {
    }

protected:
    // Protected: it serves the copy constructor of the derived job.
    CVJobArchiveClonableGetRowBase(const CVJobArchiveClonableGetRowBase&) = default;
};
