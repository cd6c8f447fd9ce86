/*
 * Replaces the base handling of a selected row with a recursive walk. WalkSelectedRow starts a
 * context, Walk enumerates it, and the callback passes each record to HandleItem, which descends
 * into containers or registers a wanted object with the dialog. Errors climb through bError of
 * each context, while a stop request only ends the enumeration.
 */
#include "gui/preparation/VThreadKezResave.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/preparation/DlgPrepKezResave.h"

#include <memory>
#include <new>

const UINT CVThreadKezResave::m_iMsg = ::RegisterWindowMessageW(L"CVThreadKezResave::m_iMsg");

CVThreadKezResave::CVThreadKezResave(CDlgPrepKezResave* dialog)
    : CVThreadDlgPreparationBase(dialog, "DlgKezResave-prepare-"), m_pResaveDialog(dialog)
{
}

CVThreadKezResave::~CVThreadKezResave()
{
    StopAndWait();
}

bool CVThreadKezResave::WalkSelectedRow(const CRowFiles& row, CKezDbI* session)
{
    // A selected single object is skipped as a success, so the walk goes on with the next row.
    if (!CDlgPreparationBase::IsFolderOrProject(row.GetType()))
        return true;
    SEnumTreeContext context;
    context.pThread = this;
    context.pSession = session;
    context.uuid = row.GetUUID();
    context.name = row.GetName().GetText();
    return Walk(context);
}

bool CVThreadKezResave::Walk(SEnumTreeContext& context)
{
    // A folder that cannot be enumerated contributes nothing; its result is not examined.
    context.pSession->EnumTree(context.uuid, &CVThreadKezResave::EnumTreeCallback, &context, kEnumRequest, 0, 0,
                               nullptr);
    // A stop leaves bError false, so it does not count as a failure.
    return !context.bError;
}

bool CVThreadKezResave::EnumTreeCallback(const char*, const VDBFD* record, void* userData)
{
    auto* context = static_cast<SEnumTreeContext*>(userData);
    if (!context || !context->pThread || !context->pSession || !record) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No walk context!", true);
        return false;
    }
    try {
        return context->pThread->HandleItem(*context, *record);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary walk error here, so the exception does not
        // pass through EnumTree.
        context->bError = true;
        return false;
    }
}

bool CVThreadKezResave::HandleItem(SEnumTreeContext& context, const VDBFD& item)
{
    if (IsStopRequested(nullptr))
        return false;
    YieldToOthers();
    const std::wstring name = kez::utils::NarrowToWide(item.name);
    // Folders, projects and the root are walked; they get no row of their own.
    if (item.type < 3) {
        if (!PostProgressText(name)) {
            context.bError = true;
            return false;
        }
        // Each level has its own context on the stack, which lives until its Walk returns.
        SEnumTreeContext child;
        child.pThread = this;
        child.pSession = context.pSession;
        child.uuid = item.uuid;
        child.name = name;
        if (!Walk(child)) {
            // Marks the parent as well, so a failure deep in the tree reaches WalkSelectedRow
            // level by level.
            context.bError = true;
            return false;
        }
        return true;
    }
    if (!m_pResaveDialog->IsTypeWanted(item.type))
        return true;
    if (IsStopRequested(nullptr))
        return false;
    YieldToOthers();
    if (!PostProgressText(context.name, name)) {
        context.bError = true;
        return false;
    }
    // An object reachable through several selected folders is added only the first time its UUID
    // is met.
    if (!m_pResaveDialog->FindRegisteredRow(item.uuid)) {
        auto row =
            std::make_unique<CRowFiles>(m_pResaveDialog->GetServerId(), item.uuid, name, item.type, item.size, false);
        // The prepared rows own it once it is appended.
        m_pResaveDialog->GetPreparedRows()->push_back(row.get());
        // Released only after push_back has succeeded; if that throws, the unique_ptr still frees
        // the row.
        CRowFiles* added = row.release();
        m_pResaveDialog->AddRegisteredRow(added, context.pSession);
    }
    if (IsStopRequested(nullptr))
        return false;
    YieldToOthers();
    return true;
}
