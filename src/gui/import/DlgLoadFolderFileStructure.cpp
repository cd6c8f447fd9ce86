/*
 * Fills a tree with the folders and files found on disk, as a long action with its own worker and
 * a cancel flag. The constructor keeps the request and creates the window, OnInitDialog starts
 * Work, and Work runs the filler and reports its end.
 */
#include "gui/import/DlgCancelLongAction.h"

#include "base/utilities/KezDebug.h"
#include "gui/import/TreeFillerFromDisk.h"

#include <utility>

CDlgLoadFolderFileStructure::CDlgLoadFolderFileStructure(CWnd* pParent, std::uint64_t actionCode,
                                                         SLoadFolderFileStructureRequest request)
    : CDlgCancelLongAction(pParent, actionCode), m_request(std::move(request))
{
    if (!m_request.pTree)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The folder structure needs a tree!", false);
    CreateLongActionWindow();
}

CDlgLoadFolderFileStructure::~CDlgLoadFolderFileStructure()
{
    // The worker has to be stopped before the members go: Work reads m_request through the dialog
    // pointer, and members are destroyed right after this body.
    StopWorker();
}

BOOL CDlgLoadFolderFileStructure::OnInitDialog()
{
    return StartLongAction(L"Creating folder/file structure from data directory",
                           L"Creating folder/file structure... Please standby.", 400,
                           &CDlgLoadFolderFileStructure::Work);
}

UINT CDlgLoadFolderFileStructure::Work(LPVOID pDlg)
{
    auto* dialog = static_cast<CDlgLoadFolderFileStructure*>(pDlg);
    // The filler works on a copy of the request, not on the dialog's member.
    SLoadFolderFileStructureRequest request = dialog->m_request;
    if (request.pTree) {
        CTreeFillerFromDisk filler(request.bArchiveMode, request.setNames);
        filler.Fill(*request.pTree, request.strFolder, &request.hParent, request.bChecked, request.bRecurse,
                    dialog->GetCancelFlag(), &dialog->m_info);
    } else {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The folder structure needs a tree!", false);
    }
    // Reached with and without a tree, so the dialog learns of the end in both cases.
    dialog->WorkEnded();
    return 0;
}
