/*
 * Keeps the object that runs the explorer's operations in one replaceable slot, whose default type
 * refuses whatever it is asked. OpenOrReport asks that object whether the operation is available,
 * then either opens it or shows a message with the operation's name. The names come from a table
 * indexed by the enum's value.
 */
#include "gui/explore/ExploreOperations.h"

#include "base/abstractdata/RowFiles.h"
#include "base/utilities/SeamSlot.h"
#include "gui/shell/frame/NotAvailable.h"

#include <array>

namespace kez::explore {

namespace {

class CNoExploreOperations : public IExploreOperations
{
public:
    bool IsAvailable(EExploreOperation) override { return false; }
    bool Open(const SExploreOperationRequest&) override { return false; }
};

TSeamSlot<IExploreOperations, CNoExploreOperations> g_operations;

// In the order of EExploreOperation, whose value is the index. The size comes from eCount: a
// surplus name does not compile, but a missing one leaves a null pointer at the end.
constexpr std::array<const wchar_t*, static_cast<std::size_t>(EExploreOperation::eCount)> kNames = {
    L"Link",
    L"Move",
    L"Duplicate",
    L"Duplicate with all references",
    L"Deploy",
    L"Delete",
    L"Delete physically",
    L"Delete physically with all references",
    L"Delete everywhere else",
    L"Set owner",
    L"Set access",
    L"Set expiration date",
    L"Set creation/modification date",
    L"Re-save with kez",
    L"Compress images",
    L"Add keywords",
    L"Remove keywords",
    L"Replace references",
    L"Check in",
    L"Check out",
    L"Lock",
    L"Unlock",
    L"Verify/restore",
    L"Overwrite file",
    L"Import files",
    L"Export to archive",
    L"Import from archive",
    L"Create deploy task",
    L"Check server",
};

} // namespace

IExploreOperations* SetExploreOperations(IExploreOperations* p)
{
    return g_operations.Set(p);
}

IExploreOperations& GetExploreOperations()
{
    return g_operations.Get();
}

const wchar_t* GetOperationName(EExploreOperation operation)
{
    // eCount, the default of a request, is one past the last name and gives the empty text.
    const auto index = static_cast<std::size_t>(operation);
    return index < kNames.size() ? kNames[index] : L"";
}

std::wstring GetNotAvailableText(EExploreOperation operation)
{
    return kez::shell::GetNotAvailableText(GetOperationName(operation));
}

bool OpenOrReport(const SExploreOperationRequest& request)
{
    IExploreOperations& operations = GetExploreOperations();
    // The message appears only for an unavailable operation; when Open itself answers false, that
    // is passed on silently.
    if (operations.IsAvailable(request.operation))
        return operations.Open(request);
    kez::shell::ReportNotAvailable(GetOperationName(request.operation));
    return false;
}

bool IsArchiveExportable(const CRowFiles& row, bool atTop)
{
    return !atTop || row.GetType() == CRowFiles::kTypeProject;
}

} // namespace kez::explore
