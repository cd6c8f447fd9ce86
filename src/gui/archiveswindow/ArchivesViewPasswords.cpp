#include "gui/archiveswindow/ArchivesViewPasswords.h"

#include "base/platform/kezdbi/VPWD.h"
#include "gui/archiveswindow/ArchivesView.h"

namespace kez::archiveswindow {

bool CArchivePasswordsOfContentList::IsAvailable()
{
    return CVArchivesView::WithLiveView([](CVArchivesView&) {});
}

bool CArchivePasswordsOfContentList::HasArchivePassword(const std::wstring& archivePath)
{
    bool has = false;
    CVArchivesView::WithLiveView([&](CVArchivesView& view) { has = view.HasArchivePassword(archivePath); });
    return has;
}

bool CArchivePasswordsOfContentList::GetArchivePassword(const std::wstring& archivePath, CVPWD& password)
{
    bool found = false;
    if (!CVArchivesView::WithLiveView(
            [&](CVArchivesView& view) { found = view.GetArchivePassword(archivePath, password); }))
        password.Clear();
    return found;
}

void CArchivePasswordsOfContentList::SetArchivePassword(const std::wstring& archivePath, const CVPWD& password)
{
    CVArchivesView::WithLiveView([&](CVArchivesView& view) { view.SetArchivePassword(archivePath, password); });
}

kez::shell::IArchivePasswords* InstallArchivePasswords()
{
    static CArchivePasswordsOfContentList s_passwords;
    return kez::shell::SetArchivePasswords(&s_passwords);
}

} // namespace kez::archiveswindow
