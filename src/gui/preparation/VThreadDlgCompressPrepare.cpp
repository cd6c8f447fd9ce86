#include "gui/preparation/VThreadDlgCompressPrepare.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/preparation/DlgImageCompressPrep.h"

#include <memory>
#include <new>

const UINT CVCompressPrepare::m_uMsg = ::RegisterWindowMessageW(L"CVCompressPrepare::m_uMsg");

CVCompressPrepare::CVCompressPrepare(CDlgImgComprPrep* dialog)
    : CVThreadDlgPreparationBase(dialog, "DlgCompressImagePrepare-"), m_pCompressDialog(dialog)
{
}

CVCompressPrepare::~CVCompressPrepare()
{
    StopAndWait();
}

bool CVCompressPrepare::WalkSelectedRow(const CRowFiles& row, CKezDbI* session)
{
    const unsigned short type = row.GetType();
    SEnumTreeContext context;
    context.pThread = this;
    context.pSession = session;
    context.uuid = row.GetUUID();
    context.name = row.GetName().GetText();
    // The results of the enumerations are not examined: a walk that fails contributes nothing.
    if (CDlgPreparationBase::IsFolderOrProject(type)) {
        context.pRootConnection = session;
        if (m_pCompressDialog->IsExclusiveOption())
            context.rootPath = session->GetPathName(context.uuid, true);
        session->EnumTree(context.uuid, &CVCompressPrepare::EnumTreeCallback, &context, kEnumRequest, 0, 0, nullptr);
    } else if (type == CDlgImgComprPrep::kTypeScene || type == CDlgImgComprPrep::kTypeGeometry) {
        const CVDBFile file(session);
        file.EnumReferences(context.uuid, &CVCompressPrepare::EnumTreeCallback, &context, kReferencesRequest, 0);
    }
    return !context.bError;
}

bool CVCompressPrepare::EnumTreeCallback(const char*, const VDBFD* record, void* userData)
{
    auto* context = static_cast<SEnumTreeContext*>(userData);
    if (!context || !context->pThread || !context->pSession || !record) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No walk context!", true);
        return false;
    }
    try {
        return context->pThread->HandleItem(*context, *record);
    } catch (const std::bad_alloc&) {
        context->bError = true;
        return false;
    }
}

CVCompressPrepare::SEnumTreeContext CVCompressPrepare::ChildContext(const SEnumTreeContext& context, const VDBFD& item,
                                                                    const std::wstring& name)
{
    SEnumTreeContext child;
    child.pRootConnection = context.pRootConnection;
    child.rootPath = context.rootPath;
    child.pThread = this;
    child.pSession = context.pSession;
    child.uuid = item.uuid;
    child.name = name;
    return child;
}

bool CVCompressPrepare::HandleItem(SEnumTreeContext& context, const VDBFD& item)
{
    if (IsStopRequested(nullptr))
        return false;
    // A reference to an object that does not exist leads to no image.
    if (item.IsMissing())
        return true;
    YieldToOthers();
    const std::wstring name = kez::utils::NarrowToWide(item.name);
    const CDlgImgComprPrep::SRoot root{context.pRootConnection, context.rootPath};
    bool qualifies = false;
    if (CDlgPreparationBase::IsFolderOrProject(item.type)) {
        if (!PostProgressText(name)) {
            context.bError = true;
            return false;
        }
        SEnumTreeContext child = ChildContext(context, item, name);
        context.pSession->EnumTree(item.uuid, &CVCompressPrepare::EnumTreeCallback, &child, kEnumRequest, 0, 0,
                                   nullptr);
        if (child.bError) {
            context.bError = true;
            return false;
        }
    } else if (item.type == CDlgImgComprPrep::kTypeImage) {
        qualifies = m_pCompressDialog->IsToBeCompressed(context.pSession, item.uuid, root);
    } else {
        // Scenes, geometries, materials and the rest lead to the images they refer to.
        SEnumTreeContext child = ChildContext(context, item, name);
        const CVDBFile file(context.pSession);
        file.EnumReferences(item.uuid, &CVCompressPrepare::EnumTreeCallback, &child, kNestedReferencesRequest, 0);
        if (child.bError) {
            context.bError = true;
            return false;
        }
    }
    if (IsStopRequested(nullptr))
        return false;
    YieldToOthers();
    if (!PostProgressText(context.name, name)) {
        context.bError = true;
        return false;
    }
    if (qualifies) {
        if (CRowFiles* found = m_pCompressDialog->FindRegisteredRow(item.uuid)) {
            // A selected image that the first pass let through without a counter keeps none.
            if (m_pCompressDialog->IsSceneOption() && found->FindValue(CDlgPreparationBase::kColFolderLinkDecrementCtr))
                found->SetOrAddColumn<int>(CDlgPreparationBase::kColFolderLinkDecrementCtr,
                                           CDlgPreparationBase::GetValueOfColumnFolderLinkDecrementCtr(found) - 1);
        } else {
            auto row = std::make_unique<CRowFiles>(m_pCompressDialog->GetServerId(), item.uuid, name, item.type,
                                                   item.size, false);
            row->SetOrAddColumn<unsigned short>(CDlgImgComprPrep::kColCompressionMode, m_pCompressDialog->GetMode());
            if (item.Has(VDBFD::ePresentFolderLinks))
                row->AddFolderLinks(item.folderLinks);
            else
                row->AddFolderLinks();
            if (item.Has(VDBFD::ePresentFileLinks))
                row->AddFileLinks(item.fileLinks);
            else
                row->AddFileLinks();
            // Tested above already; the prepared rows own it once it is appended.
            if (m_pCompressDialog->RegisterTestedRow(row.get(), true, true))
                static_cast<void>(row.release());
        }
    }
    if (IsStopRequested(nullptr))
        return false;
    YieldToOthers();
    return true;
}
