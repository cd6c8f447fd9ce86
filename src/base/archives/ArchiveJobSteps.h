#pragma once

// The steps that several archive job kinds share: reading the archive's properties and posting
// them, and posting its file-type table. Each works through the current job of the given job
// thread and its archive handle, and posts with the thread's message id.

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/FilePathParts.h"

#include <cstdint>
#include <functional>

class CVDBArchive;
class CVThreadJobsBase;

namespace KezArchiveJobs {

// Fills the record from a loaded archive. Texts are decoded from UTF-8; an archive without a
// comment gives "N/A"; a protected archive says so and never yields its password.
void FillArchiveProperties(const CVDBArchive& archive, SArchiveProperties& properties);

// Fills the record from the thread's archive handle, then brings the open-archive registry's
// entry of the current job's archive up to date. False, with the record untouched, when the
// thread has no handle.
bool ReadArchiveProperties(CVThreadJobsBase* pOwner, SArchiveProperties& properties);

// A CVJobMessageArchiveGotHeader (type 2) with the properties, for the current job. False, and
// nothing posted, without a current job or handle, or when the post failed.
bool PostHeader(CVThreadJobsBase* pOwner);
// The same with a CVJobMessageArchiveGotStats (type 3).
bool PostStats(CVThreadJobsBase* pOwner);
// A CVJobMessageArchiveGotFileTypeMap (type 7) with the archive's file-type table; the
// properties are read too, for the registry only.
bool PostFileTypeMap(CVThreadJobsBase* pOwner);

// The archive loaded whole and its file open for reading stored data; null when the job is to
// stop or the archive cannot be loaded or opened.
CVDBArchive* OpenLoadedArchive(CVThreadJobsBase* pOwner);

// A change of the archive file: reopens it with the job's mode word, runs the change (an
// exception counts as false) into result, closes the file and posts the new header. False,
// with nothing posted, when the job is to stop or the archive cannot be opened; the caller
// then posts no result either.
bool ChangeArchive(CVThreadJobsBase* pOwner, const SFilePathParts& archive, std::uint32_t mode,
                   const std::function<bool(CVDBArchive&)>& change, bool& result);

} // namespace KezArchiveJobs
