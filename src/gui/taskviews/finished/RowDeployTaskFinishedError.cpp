/*
 * Stores one file that a finished deploy task could not handle as a row of numbered columns, and
 * turns numeric reason codes into display text. The primary key base class puts the file's id into
 * column 1, and the derived constructor adds the remaining columns under the eCol numbers. The
 * getters read back by the same numbers and value types, so the constructor and the getters have
 * to change together. The reason lookup is independent of the rows: it works from the code alone
 * and a table built once.
 */
#include "gui/taskviews/finished/RowDeployTaskFinishedError.h"
#include "gui/taskviews/finished/RowTexts.h"

#include <map>

// ---- Rows ----

const CRowDeployTaskFinishedErrorPrimaryKey::CKey& CRowDeployTaskFinishedErrorPrimaryKey::GetKey()
{
    // Every row gets the same key object, so the reference stays valid after the row is gone. It
    // is built on the first call, and C++ guarantees that this happens once even if several
    // threads arrive together. Being const, it can be shared without a lock.
    static const CKey s_key;
    return s_key;
}

CRowDeployTaskFinishedErrorPrimaryKey::CRowDeployTaskFinishedErrorPrimaryKey(const CUUID& fileId)
{
    // Column 1 belongs to the key, and GetUUID reads it by this literal number. No eCol column of
    // a derived row may use 1, and a change here has to be made in GetUUID as well.
    AddColumn(1, fileId);
}

CUUID CRowDeployTaskFinishedErrorPrimaryKey::GetUUID() const
{
    // The type argument has to match what the constructor stored, here CUUID, and the number has
    // to match its column.
    const AD<CUUID>* id = GetColumnHolder<CUUID>(1);
    // Two things can be absent, the holder and the value inside it, and both are tested before the
    // dereference. Either case gives a default CUUID, so callers never see a null pointer but
    // cannot tell an absent id from a stored default one.
    return id && id->Get() ? *id->Get() : CUUID();
}

// The base constructor runs first, so the id is already in column 1 when the body adds the rest.
// The file type, destination, message and detail come as pointers and may be null, as CreateNew
// shows. The entry, the time and the flag must always be supplied. From the entry only the file
// name is used.
CRowDeployTaskFinishedError::CRowDeployTaskFinishedError(const CUUID& fileId, const SDeployTaskUnsuccessfulFile& entry,
                                                         const std::wstring* fileType, const std::wstring* destination,
                                                         const std::wstring* errorMessage, const CTimeVQZA& errorTime,
                                                         const SDbErrorDetail* errorDetail, bool onDestination)
    : CRowDeployTaskFinishedErrorPrimaryKey(fileId)
{
    AddColumn(eColFileName, entry.fileName);
    // Optional values go through AddReference, which takes the pointer as it is, so nothing is
    // dereferenced here and null needs no special case. AddColumn is used where there is always a
    // value. A new column that can be absent belongs with the AddReference calls.
    AddReference(eColFileType, fileType);
    AddReference(eColDestination, destination);
    AddReference(eColErrorMessage, errorMessage);
    AddColumn(eColErrorTime, errorTime);
    AddReference(eColErrorDetail, errorDetail);
    // The flag is stored as a bool, and IsOnDestination asks for exactly that type. Storing it as
    // an int, for example, would no longer match that getter.
    AddColumn(eColOnDestination, onDestination);
}

// Makes a blank row of the same concrete type for code that knows only CRow. Nothing is copied
// from this row: the new one has a default id, a default entry, time 0, no type, destination,
// message or detail, and the destination flag set to true. The row comes from new and no pointer
// to it is kept here, so the caller takes over its ownership.
CRow* CRowDeployTaskFinishedError::CreateNew() const
{
    // The arguments are positional and three nulls stand side by side: file type, destination and
    // error message. The null after the time is the error detail. A parameter added to the
    // constructor has to be added here at the same position, since swapped nulls would still
    // compile.
    return new CRowDeployTaskFinishedError(CUUID(), SDeployTaskUnsuccessfulFile(), nullptr, nullptr, nullptr,
                                           CTimeVQZA(0), nullptr, true);
}

namespace {

} // namespace

std::wstring CRowDeployTaskFinishedError::GetName() const
{
    // The text getters share TextOf and differ only in the column number they pass. The file name
    // is the one text among them that is added as a value; type, destination and message are added
    // by pointer and may have been null.
    return TextOf(*this, eColFileName);
}

std::wstring CRowDeployTaskFinishedError::GetType() const
{
    return TextOf(*this, eColFileType);
}

std::wstring CRowDeployTaskFinishedError::GetDestination() const
{
    return TextOf(*this, eColDestination);
}

std::wstring CRowDeployTaskFinishedError::GetErrorMessage() const
{
    return TextOf(*this, eColErrorMessage);
}

bool CRowDeployTaskFinishedError::IsOnDestination() const
{
    // The flag has three ways to be false: no such column, a column without a value, or a stored
    // false. The tests run in that order, and each protects the dereference that follows it. A row
    // from CreateNew answers true, because its flag is set explicitly.
    const AD<bool>* flag = GetColumnHolder<bool>(eColOnDestination);
    return flag && flag->Get() && *flag->Get();
}

// ---- Reason texts ----

std::wstring ADTexterDataDeployTaskFinishedUnexpectedDetails::GetText(int code)
{
    // The table is built on the first call and only read afterwards, so later calls cost one
    // lookup. It can hold bare pointers because string literals live as long as the program. Codes
    // need not be contiguous: 33, 34, 55, 111, 112 and 136 to 138 have no entry. Each code may
    // appear once, since a map silently drops a second entry with the same key. Long texts are
    // split into adjacent literals that the compiler joins, so the space at the end of the first
    // part is needed.
    static const std::map<int, const wchar_t*> s_texts = {
        {5, L"Task restarted by user"},
        {6, L"Wrong file and index"},
        {7, L"No objects to deploy"},
        {8, L"Destination server(s) not available"},
        {9, L"Session to source server(s) could not be created (out of memory)"},
        {10, L"Source server not available"},
        {11, L"Destination path could not be created (due to options)"},
        {12, L"Failed to write to working directory"},
        {13, L"Deploy mode not supported"},
        {14, L"Wrong file and index for destination server"},
        {15, L"File handle does not exist"},
        {16, L"File with objects to deploy could not be found"},
        {17, L"Could not connect to destination server(s)"},
        {18, L"Destination path could not be created (due to mode settings)"},
        {19, L"SubThread exceeded handle size"},
        {20, L"Deploy agent stopped for unknown reason"},
        {21, L"Task found offline servers"},
        {22, L"Task found one offline servers"},
        {23, L"Task out of synch"},
        {24, L"Too many files would be deleted by realtime task"},
        {25, L"Task resumed by user after warning about deletion of many files"},
        {26, L"No 'data' project folder for realtime task available"},
        {27, L"Task failed to do a rescursive delete"},
        {28, L"Task failed to delete some files"},
        {29, L"Task failed to delete folders"},
        {30, L"Task failed to delete some folders"},
        {31, L"Task failed to create folders"},
        {32, L"Task failed to rename files"},
        {35, L"Task stopped by user"},
        {36, L"Task stopped because out of synch"},
        {37, L"Task stopped because out of memory"},
        {38, L"Task stopped because of locking problem"},
        {39, L"Task stopped because it got deleted from server"},
        {40, L"Task stopped because source server is down"},
        {41, L"Task stopped because update channel from source server is not responding."},
        {42, L"Task stopped because task synchronisation manager is not responding."},
        {43, L"Stopped for unknown reason"},
        {44, L"Source server does not contain the 'data' project folder"},
        {45, L"Task finished unexpected because task settings are invalid. (Update Kez QZ Deploy Agent!)"},
        {46, L"Task finished unexpected because of invalid settings in real time task (Please consult the manual for "
             L"supported configurations)"},
        {47, L"Task finished unexpected because cant convert search results"},
        {48, L"Task finished unexpected because cant write to open tasks file"},
        {49, L"Task finished unexpected because cant finish adding to open tasks file"},
        {50, L"Task finished unexpected because wrong index files in destinations server open tasks detected"},
        {51, L"Unknown reason"},
        {52, L"Task resumed by user after warning about task out of synch"},
        {53, L"Task failed to detect folders to move"},
        {54, L"Task failed to move some folders"},
        {56, L"Task failed to transfer some folder addons"},
        {57, L"Task failed to create some folders"},
        {58, L"Task failed because some files cant be renamed"},
        {59, L"Task failed to retrieve folder addons"},
        {60, L"Task failed to rename some folders"},
        {61, L"Task failed to get folders synch status"},
        {62, L"Task failed to initialize task log settings"},
        {63, L"Task failed to get alternate path"},
        {64, L"Task paused because one or more destination servers are offline"},
        {65, L"Task failed to retrieve deleted files"},
        {66, L"Task failed to retrieve different or non exisiting files on destination server"},
        {67, L"Task failed to retrieve source path from source uuid"},
        {68, L"Task failed to retrieve target path from source uuid"},
        {69, L"Task failed because connection to source server has been lost"},
        {70, L"Task failed because connection to a destination server has been lost"},
        {71, L"Task finished unexpected because system data failed to synch"},
        {72, L"Task finished unexpected because files to restore cant be retrieved"},
        {73, L"Task paused because some files need to be restored"},
        {74, L"Task warning because some files have been rejected from transfer"},
        {75, L"Task paused because some folders couldn't be created"},
        {76, L"Task paused because some owners couldn't be applied to folders"},
        {77, L"Task paused because some access rights couldn't be applied to folders"},
        {78, L"Task paused because some files in folders to delete found"},
        {79, L"Task paused because some files will be deleted"},
        {80, L"Task finished unexpected because files cant be deleted"},
        {81, L"Task finished unexpected because folders to delete cant be retrieved"},
        {82, L"Task finished unexpected because folders cant be deleted"},
        {83, L"Task finished unexpected because folders to move cant be retrieved"},
        {84, L"Task finished unexpected because folders cant be moved"},
        {85, L"Task finished unexpected because retrieving folders to rename failed"},
        {86, L"Task finished unexpected because folders to rename cant be retrieved"},
        {87, L"Task finished unexpected because folders to create cant be retrieved"},
        {88, L"Task finished unexpected because folders to set owners cant be retrieved"},
        {89, L"Task finished unexpected because folders to set access rights cant be retrieved"},
        {90, L"Task finished unexpected because folders couldn't be created"},
        {91, L"Task finished unexpected because owners cant be set to folders"},
        {92, L"Task finished unexpected because access rights cant be set to folders"},
        {93, L"Task finished unexpected because of invalid task settings"},
        {94, L"Task finished unexpected because deleted files cant be removed"},
        {95, L"Task finished unexpected because deleted folders cant be removed"},
        {96, L"Task finished unexpected because created folders cant be added"},
        {97, L"Task finished unexpected because task does not exist on source server anymore"},
        {98, L"Task finished unexpected because session cannot be initialized"},
        {99, L"Task finished unexpected because folders cannot be initialized"},
        {100, L"Task finished unexpected because source server data cannot be initialized"},
        {101, L"Task finished unexpected because destination server data cannot be initialized"},
        {102, L"Task finished unexpected because pause status cannot be read from tables"},
        {103, L"Task stopped because deploy agent stopped"},
        {104, L"Task failed calculating folder structure"},
        {105, L"Task failed rebuilding folder structure"},
        {106, L"Task failed calculating folder links to create"},
        {107, L"Task failed creating folder links"},
        {108, L"Task failed because folders need to be deleted to rebuild structure"},
        {109, L"Task finished unexpected because relevant files cannot be calculated"},
        {110, L"Task paused because temporary operations are applied to rebuild structure. The task will be resumed "
              L"automatically"},
        {113, L"Task failed to transfer some file addons"},
        {114, L"Task failed to retrieve file addons"},
        {115, L"Task paused because some owners couldn't be applied to files"},
        {116, L"Task paused because some access rights couldn't be applied to files"},
        {117, L"Task finished unexpected because owners cant be set to files"},
        {118, L"Task finished unexpected because access rights cant be set to files"},
        {119, L"Task finished unexpected because real time tasks cannot run on deploy agents that are configured for "
              L"using original DDC behavior (Please consult the manual for supported configurations)"},
        {120, L"Task stopped because destination server is down"},
        {121, L"Task stopped because lost connection to source server"},
        {122, L"Task stopped because lost connection to destination server"},
        {123, L"Task stopped because failover/switchback happened on source server"},
        {124, L"Task stopped because failover/switchback happened on destination server"},
        {125, L"Task finished unexpected because invalid source server version detected"},
        {126, L"Task finished unexpected because invalid destination server version detected"},
        {127, L"Task finished unexpected because of task settings are only supported in original DDC behavior"},
        {128, L"Task failed calculating files to update"},
        {129, L"Task finished unexpected because the search could not be executed successfully with the provided "
              L"parameters"},
        {130, L"Task stopped because deploy agent has been configured as high availability partner(slave)!"},
        {131, L"Task because retreiving the configuration from the high availability partner failed!"},
        {132, L"Task because another high availability partner running as master node has been detected!"},
        {133, L"Task stopped because shutdown from high availability partner was initiated!"},
        {134, L"Task stopped because of undefined high availability state!"},
        {135, L"finished unexpectedly. Kez Tavik data cannot be synched"},
        {139, L"Task paused because some creation dates could not be applied to folders"},
        {140, L"Task paused because some creation dates could not be applied to files"},
        {141, L"Task finished unexpected because folders to set creation dates cannot be retrieved"},
        {142, L"Task finished unexpected because creation dates cannot be set to folders"},
        {143, L"Task finished unexpected because creation dates cannot be set to files"},
        {144, L"Task paused because some modification dates could not be applied to files"},
        {145, L"Task finished unexpected because modification dates cannot be set to files"},
    };
    // 9999 lies far outside the table's range, which ends at 145, and is answered before the
    // lookup. It gives the same words as code 51, so the text alone does not tell which code was
    // passed.
    if (code == 9999)
        return L"Unknown reason";
    // 0 gets a text of its own, unlike the codes 1 to 4, which have no entry and come back empty.
    if (code == 0)
        return L"Invalid reason";
    // find leaves the table unchanged on a miss. The index operator would insert an empty entry
    // and is not available on a const map.
    const auto found = s_texts.find(code);
    // A code without an entry, negative ones included, gives an empty string and not a
    // placeholder, so the caller can recognise it and choose what to show. For example, 22 gives
    // "Task found one offline servers", while 33 and 146 give an empty string. The conversions to
    // std::wstring give both branches the same type and the caller a copy of its own.
    return found != s_texts.end() ? std::wstring(found->second) : std::wstring();
}
