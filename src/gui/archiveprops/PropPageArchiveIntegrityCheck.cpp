/*
 * Lists objects that files refer to but the archive lacks, as a tree of three levels: object,
 * file, path names. Set can run several times as the sheet's messages arrive; it derives the
 * status text from the sheet's flags on each run but builds the tree once.
 */
#include "gui/archiveprops/PropPageArchiveIntegrityCheck.h"

#include "base/platform/kezarchive/AFileHeader.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/TreeViewDefs.h"

#include <string>

namespace {

// The UTF-8 text cut to at most limit bytes without splitting a character.
std::string CutUtf8(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a first byte. For
    // "aé" (61 C3 A9) and limit 2, text[2] is A9, end drops to 1 and "a" remains. Reading
    // text[end] is in range because the text is longer than limit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

CVPropPageArchiveIntegrityCheck::CVPropPageArchiveIntegrityCheck(CVPropSheetArchive* pSheet)
    : CVPropPageArchiveBase(pSheet, IDD, L"Integrity check", kIcon)
{
}

CVPropPageArchiveIntegrityCheck::~CVPropPageArchiveIntegrityCheck() = default;

void CVPropPageArchiveIntegrityCheck::CreateControls()
{
    CreatePathRow();
    CreateAt(m_stStatus, *this, L"Static", L"Encountered problems in archive content:", SS_LEFT | SS_NOPREFIX,
             IDC_ST_STATUS, 7, 30, kPageWidth - 14, 8);
    AddAnchor(&m_stStatus, TOP_LEFT, TOP_RIGHT);
    CreateAt(m_tree, *this, L"SysTreeView32", L"",
             WS_TABSTOP | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, IDC_TC_PROBLEMS, 7, 42,
             kPageWidth - 14, kPageHeight - 49);
    AddAnchor(&m_tree, TOP_LEFT, BOTTOM_RIGHT);
    // The tree stays hidden until Set finds problems to list.
    m_tree.ShowWindow(SW_HIDE);
}

BOOL CVPropPageArchiveIntegrityCheck::OnInitDialog()
{
    CreateControls();
    CVPropPageArchiveBase::OnInitDialog();
    Set();
    return TRUE;
}

void CVPropPageArchiveIntegrityCheck::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageArchiveBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_ARCHIVE, m_strPath);
    DDX_Text(pDX, IDC_ST_STATUS, m_strStatus);
}

std::wstring CVPropPageArchiveIntegrityCheck::FileItemText(const CAFileHeader& file)
{
    const std::string uuid = " {" + file.GetUuid().ToString() + "}";
    const std::size_t room = kItemTextBytes - 1;
    // The file name is shortened rather than the UUID, which identifies the file. With a UUID text
    // of 36 characters the suffix takes 39 bytes, leaving 1023 - 39 = 984 for the name. The
    // comparison keeps the unsigned subtraction from wrapping.
    const std::string name = CutUtf8(file.GetFileName(), room > uuid.size() ? room - uuid.size() : 0);
    return kez::utils::FromUtf8(name + uuid);
}

bool CVPropPageArchiveIntegrityCheck::Set()
{
    if (!CanSet())
        return false;
    const CVPropSheetArchive& sheet = Sheet();
    if (sheet.HasFlag(CVPropSheetArchive::kGotHeader))
        m_strPath = sheet.GetProperties().m_FileName;
    // A received result takes precedence over a load failure. With neither, m_strStatus keeps its
    // initial text about checking.
    if (sheet.HasFlag(CVPropSheetArchive::kGotIntegrity)) {
        const CVPropSheetArchive::MissingReferences& missing = sheet.GetMissingReferences();
        if (missing.empty()) {
            m_strStatus = L"No problems found.";
            m_tree.ShowWindow(SW_HIDE);
        } else {
            m_tree.ShowWindow(SW_SHOW);
            m_strStatus = L"Encountered the following problems in archive:";
            // Later calls must not insert the same items again, since the tree is never cleared.
            if (!m_bFilled) {
                m_bFilled = true;
                for (const auto& [object, files] : missing) {
                    const HTREEITEM root = m_tree.InsertItem(kez::utils::FromUtf8(object.ToString()).c_str());
                    for (const CAFileHeader& file : files) {
                        const HTREEITEM item = m_tree.InsertItem(FileItemText(file).c_str(), root);
                        const CAFileNameTable& names = file.GetPathNames();
                        for (std::size_t i = 0; i < names.size(); ++i) {
                            const CAFileName* name = names[i];
                            // The first null or empty entry ends the list of path names; entries
                            // after it are not shown.
                            if (!name || name->Name().empty())
                                break;
                            m_tree.InsertItem(kez::utils::FromUtf8(name->Name()).c_str(), item);
                        }
                    }
                }
            }
        }
    } else if (sheet.HasLoadFailed()) {
        m_strStatus = L"The archive could not be read: " + sheet.GetLoadError();
        m_tree.ShowWindow(SW_HIDE);
    }
    UpdateData(FALSE);
    return true;
}
