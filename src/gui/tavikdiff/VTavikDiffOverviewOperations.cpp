// The overview view's operations: the dedicated connections, lock and unlock, comparing,
// table details, deploying, progress, completion, cancelling and closing.

#include "gui/tavikdiff/VTavikDiffOverviewView.h"

#include "gui/tavikdiff/VTavikDiffThread.h"

void CVTavikDiffOverviewView::OnLockDatabase() {}

void CVTavikDiffOverviewView::OnCheckDifferences() {}

void CVTavikDiffOverviewView::OnDeployLeftToRight() {}

void CVTavikDiffOverviewView::OnDeployRightToLeft() {}

void CVTavikDiffOverviewView::DeployAllDifferences(bool) {}

bool CVTavikDiffOverviewView::StartTableDetails(const CUUID&, const std::wstring&, bool)
{
    return false;
}

bool CVTavikDiffOverviewView::LockDatabase(bool)
{
    return false;
}

bool CVTavikDiffOverviewView::ConnectServer(bool)
{
    return false;
}

bool CVTavikDiffOverviewView::StartDifferences()
{
    return false;
}

void CVTavikDiffOverviewView::Deploy(CKezDbI*, CKezDbI*) {}

void CVTavikDiffOverviewView::PrepareOperation() {}

void CVTavikDiffOverviewView::AskCancelOperation() {}

bool CVTavikDiffOverviewView::WaitForDiffThread(std::uint32_t)
{
    return true;
}

void CVTavikDiffOverviewView::StopOperation(bool) {}

void CVTavikDiffOverviewView::ShowProgress(const std::wstring&) {}

void CVTavikDiffOverviewView::HideProgress() {}

void CVTavikDiffOverviewView::UpdateProgress(const KezQZTavikDiff::CProgress&) {}

void CVTavikDiffOverviewView::OnDiffResult(const STavikDiffResult&) {}

void CVTavikDiffOverviewView::ShowDiffError(CExecuteException* error)
{
    delete error;
}

CKezDbI* CVTavikDiffOverviewView::GetDedicatedConnection(std::uint16_t) const
{
    return nullptr;
}

CKezDbServerBase* CVTavikDiffOverviewView::CreateDedicatedConnection(CKezDbServer&, std::uint32_t& result)
{
    result = 0;
    return nullptr;
}

LRESULT CVTavikDiffOverviewView::OnMsgThreadProgress(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CVTavikDiffOverviewView::OnMsgThreadLog(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CVTavikDiffOverviewView::OnMsgThreadDone(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CVTavikDiffOverviewView::OnMsgThreadCancel(WPARAM, LPARAM)
{
    return 0;
}

void CVTavikDiffOverviewView::OnDestroy() {}
