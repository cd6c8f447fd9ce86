#include "app/AvailabilityDirectCopyOfApp.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "gui/actionlog/PreparationDialogs.h"

#include <memory>

namespace kez::app {

bool CAvailabilityDirectCopyOfApp::IsAvailable() const
{
    return kez::actionlog::GetPreparationDialogs().IsAvailable();
}

bool CAvailabilityDirectCopyOfApp::Copy(unsigned short sourceServer, const std::vector<const CRowFiles*>& rows,
                                        unsigned short targetServer, CWnd* pParent)
{
    using Worker = CActionLogWorkerCopyEtcRowFiles;
    if (rows.empty() || sourceServer == targetServer)
        return false;
    for (const unsigned short id : {sourceServer, targetServer}) {
        if (!Worker::IsServerConnected(id)) {
            AfxMessageBox(Worker::GetServerGoneText(id).c_str(), MB_OK | MB_ICONINFORMATION);
            return false;
        }
    }
    std::vector<std::unique_ptr<CRow>> copies;
    std::vector<CRow*> list;
    for (const CRowFiles* row : rows) {
        if (!row)
            continue;
        copies.emplace_back(row->Clone());
        list.push_back(copies.back().get());
    }
    return Worker::OpenActionLog(sourceServer, list, targetServer, CUUID(), kez::actionlog::eCopyEtcDuplicate, pParent,
                                 true, nullptr) != nullptr;
}

kez::properties::IAvailabilityDirectCopy* InstallAvailabilityDirectCopy()
{
    static CAvailabilityDirectCopyOfApp copy;
    return kez::properties::SetAvailabilityDirectCopy(&copy);
}

} // namespace kez::app
