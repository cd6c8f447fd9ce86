#include "gui/tavikdiff/VTavikDiffOverviewView.h"

CVTavikDiffOverviewView::CUpdateReceiver::CUpdateReceiver(CVTavikDiffOverviewView& view, HWND& ownerWindow)
    : IVUpdateInDBEngineReceiverWin(ownerWindow), m_view(view)
{
}

bool CVTavikDiffOverviewView::CUpdateReceiver::OnNotification(const std::uint16_t& serverId,
                                                              const SUpdateInDBEngine& item)
{
    return IsWanted(serverId, item);
}

bool CVTavikDiffOverviewView::CUpdateReceiver::IsWanted(std::uint16_t, const SUpdateInDBEngine&) const
{
    return false;
}

void CVTavikDiffOverviewView::RegisterServerReceivers(std::uint16_t) {}

void CVTavikDiffOverviewView::UnregisterServerReceivers(std::uint16_t) {}

void CVTavikDiffOverviewView::OnTableModified(const CUUID&) {}

void CVTavikDiffOverviewView::UpdateModificationTexts() {}

LRESULT CVTavikDiffOverviewView::OnRowChanged(WPARAM, LPARAM)
{
    return 1;
}

std::string CVTavikDiffOverviewView::FieldToRQLLiteral(const CVDBField&)
{
    return "$$ERROR_}}";
}

void CVTavikDiffOverviewView::OnTimer(UINT_PTR) {}
