#include "base/deploy/xml/DeployTaskReportText.h"

#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

namespace {

struct SStopReason
{
    std::int32_t code;
    const wchar_t* text;
};

// Sorted by code.
constexpr SStopReason kStopReasons[] = {
    {1, L"currently running"},
    {2, L"finished successful"},
    {3, L"finished successful with Warnings or Errors"},
    {4, L"canceled"},
    {5, L"restarted by user"},
    {6, L"finished unexpectedly. Wrong index files"},
    {7, L"finished unexpectedly. Task definition has no files or folders to deploy"},
    {8, L"finished unexpectedly. Task definition has no destination servers"},
    {9, L"finished unexpectedly. Cannot connect to source servers"},
    {10, L"finished unexpectedly. Cannot connect to source servers"},
    {11, L"finished unexpectedly. Cannot create destination path"},
    {12, L"finished unexpectedly. Failed to write to working directory"},
    {13, L"finished unexpectedly. Deploy mode currently not supported"},
    {14, L"finished unexpectedly. Could not create open task file"},
    {15, L"finished unexpectedly. Could not create open task file"},
    {16, L"finished unexpectedly. No files to deploy"},
    {17, L"finished unexpectedly. Cannot connect to destination servers"},
    {18, L"finished unexpectedly. Cannot create destination path"},
    {19, L"finished unexpectedly. WARNING Internal thread error"},
    {20, L"stopped. Stopped by application due to unknown/unidentified reasons."},
    {21, L"stopped. One or more servers are offline."},
    {22, L"stopped. One or more servers are not reachable"},
    {23, L"paused: Task paused because folder structure is out of synch"},
    {24, L"paused. Task paused because too many files would be deleted in real time"},
    {25, L"resumed. User decided to resume task ignoring the deletion warning"},
    {26, L"stopped. Initializing pData directories in real time"},
    {27, L"Recursive deletion failed in real time"},
    {28, L"Files could not be deleted in real time"},
    {29, L"Folders could not be deleted in real time"},
    {30, L"Folders could not be deleted in real time"},
    {31, L"Creating directories failed in real time"},
    {32, L"Renaming files failed in real time"},
    {35, L"stopped by user or external application"},
    {36, L"stopped. Real time deploy out of synch!"},
    {37, L"stopped. System out of memory!"},
    {38, L"stopped. Internal error (1)"},
    {39, L"stopped. Task has been deleted on server"},
    {40, L"stopped. Source server cant be reached"},
    {41, L"stopped. Internal error (2)"},
    {42, L"stopped. Internal error (3)"},
    {43, L"stopped. Unknown stop reason."},
    {44, L"finished unexpectedly. Source server do not contain a Data directory! (source server down?)"},
    {45, L"finished unexpectedly. Task settings are invalid, please update Quozen Manager and Quozen Deploy Agent to "
         L"latest version and delete all tasks."},
    {46, L"finished unexpectedly. Task behavior options are invalid with real time tasks, please consult the manual "
         L"for supported configurations."},
    {47, L"finished unexpectedly. Quozen Deploy Agent can not convert the search result (internal error)."},
    {51, L"stopped. Unknown stop reason"},
    {52, L"resumed. User decided to resume task ignoring the \"out of synch\" warning"},
    {53, L"Failed to move folders in real time"},
    {54, L"Some folders could not be moved in real time"},
    {55, L"Some folders could not be renamed in real time"},
    {56, L"Some folders addons could not be created in real time"},
    {57, L"Some folders could not be created in real time"},
    {58, L"Some files could not be renamed in real time"},
    {59, L"Some folder could not be transfered in real time"},
    {60, L"Failed to rename folders in real time"},
    {61, L"Real time task checking folders synch status failed"},
    {62, L"Initializing task log settings failed"},
    {63, L"Alternate path could not be created or receiving of alternate path failed"},
    {64, L"paused. One or more destination servers can not be reached or are offline"},
    {65, L"finished unexpectedly. Cannot get deleted files"},
    {67, L"finished unexpectedly. Cannot get source path"},
    {68, L"finished unexpectedly. Cannot get target path"},
    {69, L"finished unexpectedly. Connection to source server has been lost"},
    {70, L"finished unexpectedly. Connection to a destination server has been lost"},
    {71, L"finished unexpectedly. Additional system pData(Users, Groups, Keywords, User settings, Addon-Templates, "
         L"Virtual Studio Settings,...) cannot be synched"},
    {72, L"finished unexpectedly. Failed to get files to restore"},
    {73, L"paused. Some files need to be restored"},
    {74, L"Some files have been rejected from copying (access rights)"},
    {75, L"paused. Some folders could not be created"},
    {76, L"paused. Cannot set owner to folders"},
    {77, L"paused. Cannot set access to folders"},
    {78, L"paused. Found files in folders to delete"},
    {80, L"finished unexpectedly. Cannot delete files"},
    {81, L"finished unexpectedly. Cannot get deleted folders"},
    {82, L"finished unexpectedly. Cannot delete folders"},
    {83, L"finished unexpectedly. Cannot get moved folders"},
    {84, L"finished unexpectedly. Cannot move folders"},
    {85, L"finished unexpectedly. Cannot get renamed folders"},
    {86, L"finished unexpectedly. Cannot rename folders"},
    {87, L"finished unexpectedly. Cannot get created folders"},
    {88, L"finished unexpectedly. Cannot get folder owners"},
    {89, L"finished unexpectedly. Cannot Get get folders to set access"},
    {90, L"finished unexpectedly. Cannot create folders"},
    {91, L"finished unexpectedly. Cannot set owners to folders"},
    {92, L"finished unexpectedly. Cannot set access to folders"},
    {93, L"finished unexpectedly. Invalid task settings (only one folder allowed)"},
    {94, L"finished unexpectedly. Cannot remove deleted files"},
    {95, L"finished unexpectedly. Cannot remove deleted folders"},
    {96, L"finished unexpectedly. Cannot add created folders"},
    {97, L"finished unexpectedly. Task does not exist on source server anymore"},
    {98, L"finished unexpectedly. Cannot initialize session"},
    {99, L"finished unexpectedly. Cannot initialize folders"},
    {100, L"finished unexpectedly. Cannot initialize source server pData"},
    {101, L"finished unexpectedly. Cannot initialize destination server pData"},
    {102, L"finished unexpectedly. Cannot get pause status from tables"},
    {103, L"stopped. Deploy agent stopped"},
    {104, L"finished unexpectedly. Cannot calculate folder structure rebuild operations"},
    {105, L"finished unexpectedly. Cannot execute folder structure rebuild operations"},
    {106, L"finished unexpectedly. Cannot get folder links to create"},
    {107, L"finished unexpectedly. Cannot create folder links"},
    {108, L"stopped. Cannot rebuild structure without deleting folders"},
    {109, L"finished unexpectedly. Cannot calculate relevant files"},
    {110, L"paused. Task paused because temporary operations are applied to rebuild structure. The task will be "
          L"resumed automatically."},
    {113, L"Some file addons could not be created in real time"},
    {114, L"Some file addon could not be transfered in real time"},
    {115, L"paused. Cannot set owner to files"},
    {116, L"paused. Cannot set access to files"},
    {117, L"finished unexpectedly. Cannot set owners to files"},
    {118, L"finished unexpectedly. Cannot set access to files"},
    {119, L"finished unexpectedly. Real-time tasks cannot run in original DDC behavior!"},
    {120, L"stopped. Destination server cant be reached"},
    {121, L"stopped. Lost connection to source server"},
    {122, L"stopped. Lost connection to destination server"},
    {123, L"stopped. Failover/Switchback happened on source server"},
    {124, L"stopped. Failover/Switchback happened on destination server"},
    {125, L"finished unexpectedly. Because invalid source server version detected!"},
    {126, L"finished unexpectedly. Because invalid destination server version detected!"},
    {127, L"finished unexpectedly. Task settings are only supported in original DDC behavior!"},
    {128, L"finished unexpectedly. Cannot get files to update"},
    {129, L"finished unexpectedly. Could not successfully execute search with provided parameters."},
    {130, L"stopped. Shutdown because deploy agent has been configured as high availability partner(slave)!"},
    {131, L"stopped. Shutdown because retreiving the configuration from the high availability partner failed!"},
    {132, L"stopped. Shutdown because another high availability partner running as master node has been detected!"},
    {133, L"stopped. Shutdown from high availability partner has been initiated!"},
    {134, L"stopped. Shutdown because of undefined high availability state!"},
    {135, L"finished unexpectedly. Kez Tavik data cannot be synched"},
    {139, L"paused. Cannot set creation dates to folders"},
    {140, L"paused. Cannot set creation dates to files"},
    {141, L"finished unexpectedly. Cannot get folder creation dates"},
    {142, L"finished unexpectedly. Cannot set creation dates to folders"},
    {143, L"finished unexpectedly. Cannot set creation dates to files"},
    {144, L"paused. Cannot set modification dates to files"},
    {145, L"finished unexpectedly. Cannot set modification dates to files"},
};

// The last second the run-time library's calendar conversions accept: 3000-12-31 23:59:59 UTC.
constexpr std::int64_t kLastConvertibleTime = 32535215999;

// The broken-down time, or false when the time lies outside what the conversions accept.
bool ToCalendar(std::int64_t time, bool local, std::tm& calendar)
{
    if (time < 0 || time > kLastConvertibleTime)
        return false;
    const std::time_t value = static_cast<std::time_t>(time);
    return (local ? localtime_r(&value, &calendar) : gmtime_r(&value, &calendar)) != nullptr;
}

std::wstring Wide(const std::string& text)
{
    return kez::utils::Utf8ToWide(text);
}

std::wstring UUIDText(const CUUID& uuid)
{
    return Wide(uuid.ToString(CUUID::uuidFmt));
}

} // namespace

std::wstring GetDeployTaskFinishedDataText(const std::wstring& data)
{
    SDeployTaskFinishedData summary;
    ReadDeployTaskFinishedDataFromXml(data, summary);
    std::wstring text;
    text += L"Task name:\t\t\t" + summary.taskName;
    text += L"\nTask UUID:\t\t\t" + UUIDText(summary.taskId);
    text += L"\nTask status:\t\t\t" + GetDeployTaskStopReasonText(summary.taskStatus);
    text += L"\nSource server:\t\t\t" + summary.sourceServer;
    text += L"\nHost:\t\t\t\t" + summary.host;
    text += L"\nFiles processed:\t\t\t" + std::to_wstring(summary.filesProcessed);
    text += L"\nBytes processed:\t\t\t" + std::to_wstring(summary.bytesProcessedSuccess);
    text += L"\nBytes processed unsuccessful:\t" + std::to_wstring(summary.bytesProcessedNoSuccess);
    text += L"\nTask start time:\t\t\t" + Wide(FormatTimeUtc(summary.startTime));
    text += L"\nTask end time:\t\t\t" + Wide(FormatTimeUtc(summary.endTime));
    text += L"\nTask owner:\t\t\t" + summary.taskOwner;
    text += L"\nText:\n" + summary.text;
    return text;
}

std::wstring GetDeployTaskJournalText(const std::wstring& data)
{
    std::wstring text = GetDeployTaskFinishedDataText(data);
    const CVXmlDocumentHolder holder(kez::utils::WideToUtf8(data), CVXmlDocumentHolder::eSourceText, false);
    std::vector<SDeployTaskUnsuccessfulFile> files;
    std::vector<SDeployTaskErrorMessage> messages;
    ReadErrorLists(holder.GetDocument(), files, messages);
    if (!messages.empty()) {
        text += L"\nErrors and Warnings:\n";
        for (const SDeployTaskErrorMessage& message : messages) {
            text += L"\nError message:\n" + message.message;
            text += L"\n\nError time:\t\t\t" + Wide(FormatTimeUtc(message.time)) + L"\n";
        }
    }
    if (!files.empty()) {
        text += L"\nUnsuccessful files:\n";
        for (const SDeployTaskUnsuccessfulFile& file : files) {
            const CVDBConstants::DBERROR::Detail& detail = file.internalError.detail;
            text += L"\nFile name:\t\t\t" + file.fileName;
            text += L"\nFile type:\t\t\t\t" + file.fileType;
            text += L"\nFile ID:\t\t\t\t" + UUIDText(file.fileId);
            text += L"\nParent ID:\t\t\t" + UUIDText(file.parentId);
            text += L"\nInternal Error:\t\t\t" + std::to_wstring(detail[1]) + L"," + std::to_wstring(detail[2]) + L"," +
                    std::to_wstring(detail[3]) + L"," + std::to_wstring(detail[4]);
            text += L"\nDestination server:\t\t\t" + file.destinationServer;
            text += L"\nError message:\t\t\t" + file.errorMessage;
            text += L"\nError time:\t\t\t" + Wide(FormatTimeLocal(file.errorTime));
            text += L"\nOn destination server:\t\t" + std::wstring(file.onDestinationServer ? L"yes" : L"no");
            text += L"\n";
        }
    }
    return text;
}

std::wstring GetDeployTaskStopReasonText(std::int32_t code)
{
    const auto* found = std::lower_bound(std::begin(kStopReasons), std::end(kStopReasons), code,
                                         [](const SStopReason& reason, std::int32_t c) { return reason.code < c; });
    if (found == std::end(kStopReasons) || found->code != code)
        return L"unknown";
    return found->text;
}

std::string FormatTimeUtc(std::int64_t time)
{
    std::tm calendar{};
    if (!ToCalendar(time, false, calendar))
        return {};
    char buffer[21];
    std::snprintf(buffer, sizeof buffer, "%04hu.%02hu.%02hu %02hu:%02hu:%02hu",
                  static_cast<unsigned short>(calendar.tm_year + 1900),
                  static_cast<unsigned short>(calendar.tm_mon + 1), static_cast<unsigned short>(calendar.tm_mday),
                  static_cast<unsigned short>(calendar.tm_hour), static_cast<unsigned short>(calendar.tm_min),
                  static_cast<unsigned short>(calendar.tm_sec));
    return buffer;
}

std::string FormatTimeLocal(std::int64_t time)
{
    std::tm calendar{};
    if (!ToCalendar(time, true, calendar))
        return {};
    SYSTEMTIME systemTime{};
    systemTime.wYear = static_cast<WORD>(calendar.tm_year + 1900);
    systemTime.wMonth = static_cast<WORD>(calendar.tm_mon + 1);
    systemTime.wDayOfWeek = static_cast<WORD>(calendar.tm_wday);
    systemTime.wDay = static_cast<WORD>(calendar.tm_mday);
    systemTime.wHour = static_cast<WORD>(calendar.tm_hour);
    systemTime.wMinute = static_cast<WORD>(calendar.tm_min);
    systemTime.wSecond = static_cast<WORD>(calendar.tm_sec);
    systemTime.wMilliseconds = 0;
    return FormatSystemTime(systemTime);
}

std::string FormatSystemTime(const SYSTEMTIME& systemTime)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d.%02d.%02d %02d:%02d:%02d", systemTime.wYear, systemTime.wMonth,
                  systemTime.wDay, systemTime.wHour, systemTime.wMinute, systemTime.wSecond);
    return buffer;
}
