#pragma once

#include "gui/controls/ScrollEdit.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CVArchivesFrame;
class CVArchivesView;
struct CFileFound;
struct SArchiveProperties;

// The details pane of the archives window (form 892): the file and header data of the archive
// selected in the archive tree, as labelled read-only values. UI thread only.
class CVArchivesViewDetails : public CVViewWithMasterFrameBase<CVArchivesFrame, CVArchivesView>
{
    DECLARE_DYNCREATE(CVArchivesViewDetails)

public:
    static constexpr UINT kTemplateId = 892;
    // The form's design size in dialog units.
    static constexpr int kTemplateWidth = 264;
    static constexpr int kTemplateHeight = 340;
    // The colour of the labels' texts.
    static constexpr COLORREF kLabelColor = RGB(233, 131, 0);

    // Control ids of form 892.
    enum EControlId : UINT
    {
        kIdStArchiveName = 3781,
        kIdArchiveName = 3782,
        kIdStDateCreated = 3783,
        kIdDateCreated = 3784,
        kIdComment = 3785,
        kIdPbCompress = 3786,
        kIdCbReadOnly = 3787,
        kIdStCreatedBy = 3791,
        kIdCreatedBy = 3792,
        kIdStNewestFile = 3793,
        kIdNewestFile = 3794,
        kIdStComment = 3795,
        kIdStFileSize = 3797,
        kIdFileSize = 3798,
        kIdStEntries = 3799,
        kIdEntries = 3800,
        kIdStEntryPoints = 3801,
        kIdEntryPoints = 3802,
        kIdStChecksum = 3803,
        kIdChecksum = 3804,
        kIdStQuickInfo = 3805,
        kIdQuickInfo = 3806,
        kIdStHeaderSize = 3807,
        kIdHeaderSize = 3808,
        kIdStType = 3809,
        kIdType = 3810,
        kIdStEmptySegments = 3811,
        kIdEmptySegments = 3812,
        kIdPbSave = 3815,
        kIdStProtected = 3816,
        kIdProtected = 3817,
        kIdPbSetPassword = 3818,
        kIdStSource = 3819,
        kIdSource = 3820,
        kIdStRootFolder = 3821,
        kIdRootFolder = 3822,
        kIdStAppId = 3823,
        kIdAppId = 3824,
        kIdStClientApp = 3825,
        kIdClientApp = 3826,
        kIdStClientVersion = 3827,
        kIdClientVersion = 3828,
        kIdStModuleVersion = 3829,
        kIdModuleVersion = 3830,
        kIdStArchiveVersion = 3831,
        kIdArchiveVersion = 3832,
        kIdStServerVersion = 3833,
        kIdServerVersion = 3834,
        kIdStDateModified = 3835,
        kIdDateModified = 3836,
        kIdStDateAccessed = 3837,
        kIdDateAccessed = 3838,
        kIdStReadOnly = 3839,
    };

    static constexpr std::size_t kLabelCount = 25;
    // The value statics: every value but the comment and the read-only check.
    static constexpr std::size_t kValueCount = 23;
    static constexpr std::size_t kControlCount = kLabelCount + kValueCount + 5;

    CVArchivesViewDetails();
    ~CVArchivesViewDetails() override;

    // Fills the form from the archive file's record and the archive's header; ignored
    // without a window.
    void ShowArchive(const CFileFound& file, const SArchiveProperties& properties);
    // Shows or hides every control of the form; ignored without a window.
    void ShowDetails(bool show);

    // The texts the form shows for the values.
    // "<KB, MB, GB or TB> (<grouped bytes> bytes)".
    static std::wstring SizeText(std::uint64_t bytes);
    static std::wstring QuickInfoText(bool internal, bool external);
    static std::wstring AppIdText(std::uint64_t identifier);
    static std::wstring DateText(std::int64_t seconds);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;

    DECLARE_MESSAGE_MAP()

private:
    using CLabel = CColorCtrl<CFontCtrl<CStatic>>;

    bool CreateControls();
    void SetValue(UINT id, const std::wstring& text);
    void HideAlwaysHidden();

    std::array<CLabel, kLabelCount> m_labels;
    std::array<CStatic, kValueCount> m_values;
    CScrollEdit m_edComment;
    CCheckButton m_cbReadOnly;
    CButton m_pbSave;
    CButton m_pbCompress;
    CButton m_pbSetPassword;
};
