#include "base/import2x/ImportRecords.h"

#include "base/abstractdata/FileManagerPolicies.h"
#include "base/utilities/KezDebug.h"

bool FileInfo::operator<(const FileInfo& other) const
{
    return ADLesserDataUsingFileManager::CompareUtf16(path, other.path) < 0;
}

bool FileInfoPtrLess::operator()(const FileInfo* a, const FileInfo* b) const
{
    if (a == nullptr || b == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A null file record in an ordered set.", false);
        // A null record sorts first, so the order stays strict until the console has closed.
        return a == nullptr && b != nullptr;
    }
    return *a < *b;
}
