#pragma once

// The records of a deploy-task journal entry: the XML document a deploy agent leaves in the
// "Data" column of "sys_Journal" when it has finished a task. Journal type 0 carries the summary
// only, type 1 the summary and the lists of unsuccessful files and of errors and warnings.
// Times are seconds since 1970-01-01 00:00 UTC.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <string>
#include <vector>

// The document's fixed names.
inline constexpr const char* kDeployTaskJournalMain = "KezDb";
inline constexpr const char* kDeployTaskJournalFunc = "KezQZDeployTaskJournal";
inline constexpr std::uint32_t kDeployTaskJournalEnvelopeVersion = 1;
inline constexpr std::uint32_t kDeployTaskJournalApplicationVersion = 1;

// The values of "JournalType".
enum EDeployTaskJournalType : std::uint16_t
{
    eDeployTaskJournalSummary = 0,
    eDeployTaskJournalWithLists = 1,
};

// The summary of one finished deploy task.
struct SDeployTaskFinishedData
{
    CUUID taskId;                             // "TaskId"
    std::int64_t bytesProcessedSuccess = 0;   // "BytesProcessedSuccess"
    std::int64_t bytesProcessedNoSuccess = 0; // "BytesProcessedNoSuccess"
    std::int32_t filesProcessed = 0;          // "FileTransfered"
    std::wstring taskName;                    // "TaskName"
    std::wstring host;                        // "Host"
    std::wstring taskOwner;                   // "TaskOwner"
    std::wstring sourceServer;                // "SourceServer"
    // The stop-reason code; a new record holds 1, a read one 0 when the element is missing.
    std::int32_t taskStatus = 1; // "TaskStatus"
    std::int64_t startTime = 0;  // "StartTime"
    std::int64_t endTime = 0;    // "EndTime"
    std::wstring text;           // "Text"

    bool operator==(const SDeployTaskFinishedData&) const = default;
};

// An error of the client library as kept with an unsuccessful file.
struct SDbErrorDetail
{
    CVDBConstants::DBERROR::Detail detail;
    std::int32_t code = 0;

    bool operator==(const SDbErrorDetail&) const = default;
};

// One file the task failed to deploy.
struct SDeployTaskUnsuccessfulFile
{
    std::wstring fileName; // "FN"
    // The object-type name, for example "IMAGE".
    std::wstring fileType; // "FT"
    // Not in the document: the writer names it in "FT" when fileType is empty; 0 after reading.
    std::uint16_t objectType = 0;
    std::wstring destinationServer; // "DS"
    CUUID fileId;                   // "FI"
    CUUID parentId;                 // "FP"
    // The detail is "DE"; the code is written as "EX" but not read back, so 0 after reading.
    SDbErrorDetail internalError;
    std::wstring errorMessage;        // "EM"
    std::int64_t errorTime = 0;       // "ET"
    bool onDestinationServer = false; // "ED"

    bool operator==(const SDeployTaskUnsuccessfulFile&) const = default;
};

// One entry of the errors and warnings.
struct SDeployTaskErrorMessage
{
    std::int64_t time = 0; // "ET"
    std::wstring message;  // "EM"

    bool operator==(const SDeployTaskErrorMessage&) const = default;
};

// A whole entry; the lists in document order.
struct SDeployTaskJournalEntry
{
    SDeployTaskFinishedData summary;
    std::vector<SDeployTaskUnsuccessfulFile> unsuccessfulFiles;
    std::vector<SDeployTaskErrorMessage> errorMessages;

    bool operator==(const SDeployTaskJournalEntry&) const = default;
};
