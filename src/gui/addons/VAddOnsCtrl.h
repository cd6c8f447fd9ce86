#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "gui/controls/VFlexTreeCtrlEx.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CKezDbI;
class CVAssignedAddOn;
class CVAssignedAddOnsInterface;
class CEditXML;

// Kind of the value field of XML entries.
constexpr UINT FTN_KIND_EDIT_XML = 22;

// The add-on value editor: a scrolling tree of template groups, templates (each with a check
// box) and template entries (label, typed value field and small buttons). It shows the common
// or mixed values of the chosen objects, tracks what the user changed since the last fill and
// tells its parent with WM_COMMAND (its id, the code in the high word): 0x87DA the height
// changed, 0x87DB a group became modified, 0x87DC every change was undone. UI thread only.
class CVAddOnsCtrl : public CVFlexTreeCtrlEx
{
public:
    static constexpr WORD kNotifyModified = 0x87DB;
    static constexpr WORD kNotifyUnmodified = 0x87DC;

    static constexpr COLORREF kModifiedColor = 0x83E9;
    static constexpr COLORREF kNoColor = 0xFF000000;
    static constexpr COLORREF kMissingColor = 255;
    static constexpr COLORREF kMandatoryBackground = 0xDFFFFF;

    // Child ids inside the rows.
    enum : UINT
    {
        eIdGroupLabel = 1,
        eIdTemplateCheck = 2,
        eIdTemplateLabel = 3,
        eIdEntryLabel = 4,
        eIdEntryValue = 5,
        eIdEntryXmlButton = 6,
        eIdEntryMandatory = 7,
        eIdEntryButton = 8,
    };

    using CLabel = CColorCtrl<CFontCtrl<CStatic>>;

    struct SGroupState
    {
        std::uint8_t modified = 0;
        CVFlexTreeItem* row = nullptr;
    };
    struct STemplateState
    {
        std::uint32_t checkState = 0;
        std::uint8_t valuesModified = 0;
        CVFlexTreeItem* row = nullptr;
    };
    struct SEntryControls
    {
        CLabel* label = nullptr;
        CWnd* value = nullptr;
        CButton* xmlButton = nullptr;
        CLabel* mandatory = nullptr;
        CButton* entryButton = nullptr;
        std::wstring initialText;
        std::uint8_t modified = 0;
        CVFlexTreeItem* row = nullptr;

        // Whether the modified flag changed; colours the label after it.
        bool UpdateModified();
        void Reset(bool restore);
        // The text becomes the initial one and is shown.
        void SetText(const std::wstring& text);
    };

    // The texts of the "<ungrouped>" pseudo group and of several distinct values.
    static const std::wstring& GetUngroupedText();
    static const std::wstring& GetMixedValuesText();

    CVAddOnsCtrl();
    ~CVAddOnsCtrl() override;

    // Rebuilds the tree; answers its height. A value source without objects leaves it empty.
    std::uint64_t Fill(const std::set<CVQZTemplateGroup>& groups, const std::set<CVQZTemplate>& templates,
                       std::uint16_t serverId, CVAssignedAddOnsInterface* source, bool expandAll, bool searchMode,
                       bool grouped);

    // The value an entry shows for the objects' add-ons of its template (see the class texts);
    // proposals, when given, receive the distinct non-empty values.
    void GetValueText(std::string& value, std::string& xml, const CVQZTemplateEntry& entry,
                      const std::vector<CVAssignedAddOn*>& addOns, const CKezDbI* connection,
                      std::uint64_t numberOfObjects, std::set<std::string>* proposals);

    // The text of a value field as values store it: a date picker's time as a UTC text.
    static void GetControlText(const CWnd* control, std::wstring& text);

    // Results.
    void GetEnteredAddons(std::set<CVQZAddon>& addons, bool freeText);
    bool GetChangedAddons(std::set<CVQZAddon>& addons, std::set<CUUID>& removed);
    void SetAddons(const std::set<CVQZAddon>& addons);
    bool MarkAssignedTemplatesModified();
    bool HasCheckedEntry() const;
    bool IsAnyTemplateExpanded() const;
    void EnableControls(bool enable);
    void ResetChanges(bool restore);

    // What the last fill showed.
    std::uint16_t GetServerId() const { return m_serverId; }
    bool IsSearchMode() const { return m_searchMode != 0; }
    const std::set<CVQZTemplate>& GetShownTemplates() const { return m_shownTemplates; }

    // Looks-ups for windows and tests.
    const SEntryControls* FindEntry(const CUUID& entryId) const;
    const STemplateState* FindTemplate(const CUUID& templateId) const;
    const SGroupState* FindGroup(const CUUID& groupId) const;
    // The template's check box (a CCheckButton).
    CWnd* GetTemplateCheck(const CUUID& templateId) const;
    CLabel* GetTemplateLabel(const CUUID& templateId) const;
    CLabel* GetGroupLabel(const CUUID& groupId) const;

    // Reads an XML or Visio file as UTF-8 text, at most kMaxXMLFileBytes; false after telling
    // the user, content unchanged.
    static constexpr std::size_t kMaxXMLFileBytes = std::size_t{16} * 1024 * 1024;
    static bool ReadXMLFile(const std::wstring& path, std::wstring& content);
    // Replaces the file as a whole with the content as UTF-8; false after telling the user.
    static bool WriteXMLFile(const std::wstring& path, const std::wstring& content);
    // The document, title and extension of an XML entry's field.
    static bool GetXMLValue(CWnd* control, std::string& xml, std::string& title, std::string& extension);

    // A borrowed connection of the server for reading values.
    class CConnectionLease
    {
    public:
        virtual ~CConnectionLease() = default;
        virtual const CKezDbI* GetConnection() const = 0;
    };

protected:
    CWnd* CreateItemControl(CWnd* pItemWnd, const RECT& rect, UINT nID, const SFTNControlInfo& info) override;
    void OnItemDeleting(CVFlexTreeItem* pItem) override;

    // Seams to the server, replaced in tests. None when no session can be borrowed.
    virtual std::unique_ptr<CConnectionLease> BorrowConnection(std::uint16_t serverId, const std::wstring& purpose);
    // The server's users by id; the id of the user logged in on the connection (0: none).
    virtual void GetUserList(std::uint16_t serverId, std::map<unsigned short, std::wstring>& users);
    virtual unsigned short GetLoggedInUserId(std::uint16_t serverId);
    // Whether the server is connected and knows the object or task.
    virtual bool ExistsObjectOrTask(std::uint16_t serverId, const CUUID& uuid);
    virtual void ShowPropertiesOfUUID(const CUUID& uuid);
    // The value dialog; IDOK when the value was confirmed.
    virtual INT_PTR EditValue(const std::wstring& name, std::wstring& value, bool editable);
    // The XML entry's question: 1 clear, 2 save as, 3 load, 0 cancel.
    virtual int AskXMLAction();
    // File dialogs: false when cancelled.
    virtual bool ChooseXMLFileToLoad(std::wstring& path, std::wstring& title, std::wstring& extension);
    virtual bool ChooseXMLFileToSave(const std::wstring& proposed, const std::wstring& extension, std::wstring& path);

    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend class CVAddOnsCtrlTestAccess;

    bool InsertGroupIntoTree(const CVQZTemplateGroup& group, bool expanded);
    bool InsertTemplateIntoTree(const CVQZTemplate& item, std::uint16_t serverId, std::uint32_t checkState,
                                const std::vector<CVAssignedAddOn*>& addOns, std::uint64_t numberOfObjects,
                                bool expanded, bool searchMode);
    bool InsertTemplateEntriesIntoTree(CVFlexTreeItem* parent, const CVQZTemplate& item, std::uint16_t serverId,
                                       const std::vector<CVAssignedAddOn*>& addOns, std::uint64_t numberOfObjects,
                                       bool disabled, bool searchMode);
    bool InsertTemplateEntryIntoTree(CVFlexTreeItem* parent, bool isLast, const CVQZTemplateEntry& entry,
                                     std::uint16_t serverId, const std::vector<CVAssignedAddOn*>& addOns,
                                     std::uint64_t numberOfObjects, bool disabled, bool searchMode);

    bool OnControlCommand(const CFTNControlCommandInfo& info);
    bool OnValueChanged(CVFlexTreeItem* row);
    bool OnTemplateCheckClicked(CVFlexTreeItem* row);
    bool OnXMLButtonClicked(CVFlexTreeItem* row);
    bool OnEntryButtonClicked(CVFlexTreeItem* row);
    bool UpdateGroupModifiedState(CVFlexTreeItem* templateRow, bool changed);
    void ResetTemplateChanges(STemplateState& state, bool restore);
    bool IsTemplateChecked(const STemplateState& state) const;
    // Counts for the group's modified state: the check box differs from the fill, or a checked
    // template's values changed.
    bool IsTemplateChanged(const STemplateState& state) const;
    bool CanEnableEntryButton(const SEntryControls& controls);
    void EnableEntry(SEntryControls& controls, bool enable);
    void ClearXMLFile(CEditXML& edit);
    void LoadXMLFile(SEntryControls& controls, CEditXML& edit);
    void SaveXMLFileAs(CEditXML& edit);

    SEntryControls* EntryOfRow(CVFlexTreeItem* row);
    STemplateState* TemplateOfRow(CVFlexTreeItem* row);
    SGroupState* GroupOfRow(CVFlexTreeItem* row);
    static std::uint64_t DataOf(const CUUID& key) { return reinterpret_cast<std::uint64_t>(&key); }
    void PostToParent(WORD code);

    std::map<CUUID, SGroupState> m_groups;
    std::map<CUUID, STemplateState> m_templates;
    std::map<CUUID, SEntryControls> m_entries;
    std::set<CVQZTemplate> m_shownTemplates;
    std::uint16_t m_serverId = 0;
    std::uint8_t m_searchMode = 0;
    // Set while the control puts values back itself, which are no user changes.
    bool m_bResetting = false;
};
