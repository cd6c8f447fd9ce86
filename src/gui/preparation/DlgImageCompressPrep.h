#pragma once

// "Compress images": the compression mode and two restrictions for the images among the
// selected objects of one server, the images inside selected folders and projects, and the
// images that selected scenes and geometries refer to, directly or through other objects.
// Every image row handed over carries the mode (column 4711) and, when it passed the test,
// the folder-link decrement counter (column 4712); every row that is no image is dropped.
// There is no walk option: the walk runs whenever the selection holds something to walk.

#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Static.h"
#include "gui/preparation/DlgPreparationBase.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CKezDbI;
class CVDBFile;

class CDlgImgComprPrep : public CDlgPreparationBase
{
public:
    static constexpr UINT IDD = 292;
    static constexpr int IDC_ST_COMPRESSION = 2176;
    static constexpr int IDC_CB_COMPRESSION = 2174;
    static constexpr int IDC_CB_SCENES = 2175;
    static constexpr int IDC_CB_EXCLUSIVE_OBJECTS = 2198;
    static constexpr int IDC_GB_PROGRESS = 3057;
    static constexpr int IDC_ST_PROGRESS = 3058;
    static constexpr int IDC_PC_PROGRESS = 3052;
    static constexpr int IDC_CB_AUTO_CONTINUE = 3053;
    static constexpr int IDC_PB_SET = 1313;
    static constexpr int IDC_PB_CANCEL = 1314;

    // The compression mode of an image row (unsigned 16-bit).
    static constexpr unsigned kColCompressionMode = 4711;
    static constexpr unsigned short kModeDxt1 = 1;
    static constexpr unsigned short kModeDxt5 = 3;
    static constexpr unsigned short kModeAutomatic = 5;

    static constexpr unsigned short kTypeScene = 48;
    static constexpr unsigned short kTypeImage = 49;
    static constexpr unsigned short kTypeGeometry = 50;

    // Where an image's host folders must lie: below path, on connection. An empty path means
    // no restriction.
    struct SRoot
    {
        CKezDbI* pConnection = nullptr;
        std::string path;
    };

    CDlgImgComprPrep(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                     std::vector<CRowFiles*>* prepared, bool suppress);
    ~CDlgImgComprPrep() override;

    // Registers the row; false when one with its UUID was registered already. A file that the
    // options refuse (IsToBeCompressed) stays registered and answers true, but gets no
    // counter, is not appended and is not handed over. Otherwise the row gets its counter (0 for a folder or
    // project, else its folder links minus one) and, with append, goes to the prepared rows.
    bool AddRegisteredRow(CRowFiles* row, CKezDbI* connection, const SRoot& root, bool append);
    // As AddRegisteredRow, with the test's outcome known.
    bool RegisterTestedRow(CRowFiles* row, bool passes, bool append);
    // With the exclusive-objects option every host folder of the object must lie below the
    // root; with the scene option no more than one object may refer to it.
    bool IsToBeCompressed(CKezDbI* connection, const CUUID& uuid, const SRoot& root) const;
    // Whether no more than one existing folder lists the object.
    static bool IsInOneFolderOnly(CKezDbI& connection, const CUUID& uuid);
    // Whether every folder that lists the opened object has a path beginning with the root's
    // path (compared byte for byte); the paths are read on connection, the file's.
    static bool AreHostFoldersBelowRoot(const SRoot& root, const CVDBFile& file, const CUUID& uuid,
                                        const CKezDbI& connection);
    // Some prepared row is neither an image nor a folder or project.
    bool HasObjectsOtherThanImagesOrContainers() const;

    // Shows the progress area when there is something to walk, whatever the difference;
    // resizes by a difference other than 0 and moves the buttons by it.
    void AdaptWindowHeight(int difference) override;

    UINT GetThreadMessageId() const override;
    std::wstring GetOutOfMemoryText() const override;
    std::wstring GetNotLoggedInText(const std::wstring& serverName) const override;
    std::wstring GetNoSessionText() const override;

    // What the walk reads; fixed when "Set..." is pressed.
    unsigned short GetMode() const { return m_usMode; }
    bool IsSceneOption() const { return m_bSceneOption; }
    bool IsExclusiveOption() const { return m_bExclusiveOption; }
    bool IsOtherObjects() const { return m_bOtherObjects; }

    CComboBox& GetModeList() { return m_cbMode; }
    CCheckButton& GetSceneCheck() { return m_chkScenes; }

protected:
    const SPreparationLayout& GetLayout() const override;
    void CreateOptionControls() override;
    std::wstring GetDialogCaption() const override;
    std::wstring GetFirstPassCaption() const override { return L"Compress images - Preparing items..."; }
    CVThreadDlgPreparationBase* CreatePreparationThread() override;
    void FillOptionControls() override;
    bool IsOptionUsable() override;
    void WriteChosenValue() override;
    bool RegisterSelectedRow(CRowFiles* row, bool exclusive) override;
    void InitAreaAndOptions() override;
    bool IsWalkChosen() const override;
    void PrepareHandOver() override;

private:
    bool IsProgressAreaShown() const { return !IsNoContainers() || m_bOtherObjects; }

    bool m_bOtherObjects = false;
    // Registered files the options refuse: none of them is handed over.
    std::set<CUUID> m_refused;
    bool m_bSceneOption = true;
    bool m_bExclusiveOption = false;
    unsigned short m_usMode = kModeAutomatic;

    CStatic m_stLabel;
    CComboBox m_cbMode;
    CCheckButton m_chkScenes;
};
