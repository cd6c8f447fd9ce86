/*
 * Shows an archive's origin, dates and comment, and writes an edited comment back. The sheet calls
 * Set when the header arrives, which copies the header record into the strings that DoDataExchange
 * moves to the controls. OnApply runs the other way: it reads the box, starts a comment job
 * through the sheet and waits on an event that the sheet signals through OnCommentSet. The flag
 * m_bFilling separates the page's own writes from the user's typing.
 */
#include "gui/archiveprops/PropPageArchiveGeneral.h"

#include "base/archives/ArchivePropertiesTexts.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"

namespace {

using GeneralPage = CVPropPageArchiveGeneral;

struct SGeneralRow
{
    UINT labelId;
    const wchar_t* label;
    UINT fieldId;
    int y;
};

// The single-line rows below the path, in page order; a separator lies between "Newest file:"
// and "QZ source:".
constexpr SGeneralRow kGeneralRows[] = {
    {GeneralPage::IDC_ST_CREATED_BY, L"Created by:", GeneralPage::IDC_ED_CREATED_BY, 30},
    {GeneralPage::IDC_ST_CREATED, L"Created:", GeneralPage::IDC_ED_CREATED, 46},
    {GeneralPage::IDC_ST_MODIFIED, L"Last modified:", GeneralPage::IDC_ED_MODIFIED, 62},
    {GeneralPage::IDC_ST_NEWEST, L"Newest file:", GeneralPage::IDC_ED_NEWEST, 78},
    {GeneralPage::IDC_ST_SOURCE, L"QZ source:", GeneralPage::IDC_ED_SOURCE, 102},
    {GeneralPage::IDC_ST_ROOT, L"Root folder:", GeneralPage::IDC_ED_ROOT, 118},
};
constexpr int kGeneralFieldX = 60;

} // namespace

BEGIN_MESSAGE_MAP(CVPropPageArchiveGeneral, CVPropPageArchiveBase)
ON_CONTROL(EN_CHANGE, CVPropPageArchiveGeneral::IDC_ED_COMMENT, &CVPropPageArchiveGeneral::OnChangeComment)
END_MESSAGE_MAP()

CVPropPageArchiveGeneral::CVPropPageArchiveGeneral(CVPropSheetArchive* pSheet)
    : CVPropPageArchiveBase(pSheet, IDD, L"General", kIcon)
{
}

CVPropPageArchiveGeneral::~CVPropPageArchiveGeneral()
{
    if (m_hCommentEvent)
        ::CloseHandle(m_hCommentEvent);
}

void CVPropPageArchiveGeneral::CreateControls()
{
    CreatePathRow();
    for (std::size_t i = 0; i < std::size(kGeneralRows); ++i) {
        // A label starts 2 units below its field's top and is 60 - 9 = 51 units wide, so from x =
        // 7 it ends at 58, just short of the field at 60.
        CreateLabel(m_labels[i], kGeneralRows[i].label, kGeneralRows[i].labelId, 7, kGeneralRows[i].y + 2,
                    kGeneralFieldX - 9);
        CreateField(m_fields[i], kGeneralRows[i].fieldId, kGeneralFieldX, kGeneralRows[i].y,
                    kPageWidth - kGeneralFieldX - 7);
    }
    CreateSeparator(m_stSeparatorSource, IDC_ST_SEPARATOR_SOURCE, 95);
    // The seventh label has no entry in kGeneralRows, because the comment box below it is laid out
    // by hand.
    CreateLabel(m_labels[6], L"Comment:", IDC_ST_COMMENT, 7, 136, 60);
    CreateAt(m_edComment, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL,
             IDC_ED_COMMENT, 5, 146, 252, 123);
    AddAnchor(&m_edComment, TOP_LEFT, TOP_RIGHT);
    // The library refuses longer comments; a character takes at least one byte.
    m_edComment.LimitText(static_cast<int>(kMaxCommentBytes));
}

BOOL CVPropPageArchiveGeneral::OnInitDialog()
{
    CreateControls();
    // The base initialisation may write to the controls; a change notification raised by that must
    // not enable Apply.
    m_bFilling = true;
    CVPropPageArchiveBase::OnInitDialog();
    m_bFilling = false;
    Set();
    return TRUE;
}

void CVPropPageArchiveGeneral::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageArchiveBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_ARCHIVE, m_strPath);
    DDX_Text(pDX, IDC_ED_CREATED_BY, m_strCreatedBy);
    DDX_Text(pDX, IDC_ED_CREATED, m_strCreated);
    DDX_Text(pDX, IDC_ED_MODIFIED, m_strModified);
    DDX_Text(pDX, IDC_ED_NEWEST, m_strNewest);
    DDX_Text(pDX, IDC_ED_SOURCE, m_strSource);
    DDX_Text(pDX, IDC_ED_ROOT, m_strRoot);
    DDX_Text(pDX, IDC_ED_COMMENT, m_strComment);
}

bool CVPropPageArchiveGeneral::Set()
{
    // The page is first filled by OnInitDialog or by the header message, whichever finds both
    // window and header present.
    if (!CanSet() || !Sheet().HasFlag(CVPropSheetArchive::kGotHeader))
        return false;
    const SArchiveProperties& p = Sheet().GetProperties();
    m_strPath = p.m_FileName;
    m_strCreated = KezArchiveTexts::DateText(p.m_i64DateCreated);
    m_strModified = KezArchiveTexts::DateText(p.m_i64DateModified);
    m_strNewest = KezArchiveTexts::DateText(p.m_i64NewestFileDate);
    m_strCreatedBy = p.m_UserName;
    m_strSource = p.m_ServerName;
    m_strRoot = p.m_Root;
    m_strComment = p.m_Comment;
    m_bFilling = true;
    UpdateData(FALSE);
    m_bFilling = false;
    return true;
}

void CVPropPageArchiveGeneral::OnChangeComment()
{
    if (!m_bFilling)
        SetModified(TRUE);
}

void CVPropPageArchiveGeneral::OnCommentSet()
{
    if (m_hCommentEvent)
        ::SetEvent(m_hCommentEvent);
}

BOOL CVPropPageArchiveGeneral::OnApply()
{
    // A page without a window was never shown, so it holds no edit and must not block the sheet
    // from applying.
    if (!GetSafeHwnd())
        return TRUE;
    if (!UpdateData(TRUE))
        return FALSE;
    // The limit on the edit box counts characters while the archive counts bytes: 30,000
    // characters of three bytes each pass the box but make 90,000 bytes, over the 65,536 allowed.
    if (kez::utils::WideToUtf8(m_strComment).size() > kMaxCommentBytes) {
        AfxMessageBox(L"The comment is too long: an archive keeps at most 64 KB of comment.",
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The event is created at the first apply and kept until the destructor. It is manual-reset,
    // so it must be cleared before each job, or the signal of an earlier apply would end the new
    // wait at once.
    if (!m_hCommentEvent)
        m_hCommentEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_hCommentEvent)
        return FALSE;
    ::ResetEvent(m_hCommentEvent);
    CVPropSheetArchive& sheet = Sheet();
    if (!sheet.SetComment(m_strComment))
        return FALSE;
    // OnCommentSet signals for a failed job as well, so a finished wait alone does not prove
    // success. On failure the page stays marked as modified and the user can apply again.
    if (!sheet.WaitForEvent(m_hCommentEvent, CVPropSheetArchive::kCommentWaitSeconds) || sheet.HasCommentFailed())
        return FALSE;
    SetModified(FALSE);
    return TRUE;
}
