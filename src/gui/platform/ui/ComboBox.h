#pragma once

#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class CDataExchange;
class CEdit;
class QAbstractItemView;
class QComboBox;
class QEvent;
class QLineEdit;
class QStandardItemModel;
class QWidget;

namespace kez::ui {
// Model roles of a combo's items beside text and item data.
constexpr int kComboItemIndentRole = 0x0100 + 2;
constexpr int kComboItemSelectedImageRole = 0x0100 + 3;
class ComboBoxWidget;
class ComboBoxSimpleWidget;
class ComboBoxDelegate;
class ComboBoxListFilter;
class ComboBoxLink;
class ComboBoxFocusFilter;
} // namespace kez::ui

// A combo box: CBS_DROPDOWN has an edit part, CBS_DROPDOWNLIST only a selection field,
// CBS_SIMPLE an edit part over a list that is always shown. Members go through the CB_
// messages, so a derived window procedure sees each of them first; the messages' own
// handling is DefWindowProc's. Items keep their text (unless owner-drawn without
// CBS_HASSTRINGS, where the value given is the item data) and a pointer-sized item data.
//
// The parent hears of the user's actions by WM_COMMAND with the control's id and
// handle: CBN_SELCHANGE only for changes the user makes (never for SetCurSel),
// CBN_SELENDOK or CBN_SELENDCANCEL and then CBN_CLOSEUP when the list closes,
// CBN_DROPDOWN before it opens, CBN_EDITUPDATE and CBN_EDITCHANGE for typing,
// CBN_SETFOCUS, CBN_KILLFOCUS, and CBN_DBLCLK in a simple combo's list. The parent's
// command routing offers each to the combo's reflected handlers first.
//
// Owner-drawn combos (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE) ask their owner with
// WM_MEASUREITEM and WM_DRAWITEM (a drop-down list's selection field with
// ODS_COMBOBOXEDIT); an owner that leaves them to its default hands them back to
// MeasureItem and DrawItem. Without a parent the combo calls those itself. CBS_SORT places added items case-blind, or
// by CompareItem for owner-drawn ones without CBS_HASSTRINGS; InsertString never sorts.
class CComboBox : public CWnd
{
public:
    CComboBox();
    ~CComboBox() override;

    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection. Answers the index, CB_ERR for one out of range or -1.
    int SetCurSel(int nSelect);
    // The index of the new item, CB_ERR or CB_ERRSPACE.
    int AddString(LPCWSTR lpszString);
    // nIndex -1 appends.
    int InsertString(int nIndex, LPCWSTR lpszString);
    // Answers the number of items left, CB_ERR for a bad index.
    int DeleteString(UINT nIndex);
    void ResetContent();
    // The buffer must hold GetLBTextLen(nIndex) + 1 characters. Answers the length, CB_ERR.
    int GetLBText(int nIndex, LPWSTR lpszText) const;
    void GetLBText(int nIndex, std::wstring& rString) const;
    int GetLBTextLen(int nIndex) const;
    // Case-blind: the first item after nStartAfter (-1 searches all) whose text begins
    // with, or for FindStringExact equals, the text; the search wraps to the start.
    int FindString(int nStartAfter, LPCWSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCWSTR lpszFind) const;
    // Selects what FindString finds; the selection stays when nothing is found.
    int SelectString(int nStartAfter, LPCWSTR lpszString);
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    // CB_ERR for a bad index.
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemDataPtr(int nIndex, void* pData);
    void* GetItemDataPtr(int nIndex) const;
    // Edit-part selection; CB_ERR without an edit part. nStartChar -1 removes it.
    BOOL SetEditSel(int nStartChar, int nEndChar);
    // Start in the low word, end in the high word.
    DWORD GetEditSel() const;
    // What the user may type into the edit part; 0 removes the limit.
    BOOL LimitText(int nMaxChars);
    // Answers the item count that storage was reserved for, CB_ERRSPACE when refused.
    int InitStorage(int nItems, UINT nBytes);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    int SetDroppedWidth(UINT nWidth);
    int GetDroppedWidth() const;
    // nIndex -1 is the selection field.
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    int GetTopIndex() const;
    BOOL GetComboBoxInfo(PCOMBOBOXINFO pcbi) const;
    BOOL SetCueBanner(LPCWSTR lpszText);

    // The edit part's text, or the selected item's.
    void SetWindowTextW(LPCWSTR lpszString) override;
    void GetWindowText(std::wstring& text) const override;
    int GetWindowTextLength() const;

    // Owner draw; the defaults do nothing, CompareItem answers 0.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The edit part: a window of class "Edit", child of the combo, with id 1001; null for
    // a drop-down list and before the window exists.
    CEdit* GetEditCtrl() const { return m_editPart; }
    static constexpr UINT kEditPartId = 1001;

    // The widgets, for the layer; null before the window exists.
    QComboBox* Combo() const;
    QLineEdit* EditPart() const;
    QAbstractItemView* ListView() const;
    // The font the items are drawn and measured with; ready while the window is made.
    QFont ControlFont() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"ComboBox"; }
    // The object that becomes the edit part when the window is made, before WM_CREATE
    // reaches the message map; the combo keeps the pointer until its window is gone, the
    // object stays the caller's. The default is a plain edit of the combo's own; null
    // leaves the edit part without a window of its own.
    virtual CEdit* GetEditPartObject();
    // The list part's mouse and key input as list-box messages (WM_LBUTTONDOWN,
    // WM_LBUTTONUP, WM_RBUTTONDOWN with client coordinates and MK_ flags, WM_CHAR);
    // TRUE swallows the input. The default lets it through.
    virtual BOOL OnListMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The list part, in its client coordinates: the first visible item, an item's
    // rectangle, its height and the list's own current item (-1 for none).
    int GetListTopIndex() const;
    BOOL GetListItemRect(int nIndex, LPRECT lpRect) const;
    int GetListItemHeight(int nIndex) const;
    int GetListCurSel() const;
    // Sends the parent WM_COMMAND with the control's id, the code and the handle.
    void NotifyParent(WORD nCode);
    // FindString (or with bExact FindStringExact) telling case apart when asked.
    int FindItem(int nStartAfter, LPCWSTR lpszText, bool bExact, bool bCaseSensitive) const;
    // Whether items keep their text (not owner-drawn data items).
    bool HasStringsStyle() const { return HasStrings(); }
    // Makes the selected item the one with the index, notifying nobody.
    void SelectQuietly(int nIndex) { SetCurrentIndex(nIndex); }
    // The items, for kinds that keep more per item; null before the window exists.
    QStandardItemModel* Model() const { return GetWidget() ? m_model : nullptr; }
    // Repaints the selection field and, when it is shown, the list.
    void RepaintItems();

private:
    friend class kez::ui::ComboBoxWidget;
    friend class kez::ui::ComboBoxSimpleWidget;
    friend class kez::ui::ComboBoxDelegate;
    friend class kez::ui::ComboBoxListFilter;
    friend class kez::ui::ComboBoxLink;
    friend class kez::ui::ComboBoxFocusFilter;

    struct Quiet;

    DWORD Kind() const { return GetStyle() & CBS_TYPEMASK; }
    bool OwnerDraw() const { return (GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
    bool HasStrings() const { return !OwnerDraw() || (GetStyle() & CBS_HASSTRINGS) != 0; }
    bool Valid(int nIndex) const;
    int Count() const;
    int CurrentIndex() const;
    void SetCurrentIndex(int nIndex);
    QString ItemText(int nIndex) const;
    DWORD_PTR ItemData(int nIndex) const;
    int SortedPosition(const QString& text, DWORD_PTR data) const;
    int Insert(int nIndex, LPARAM lParam, bool sorted);
    int Delete(int nIndex);
    void SendDeleteItem(int nIndex);
    int Find(int nStartAfter, LPARAM lParam, bool exact, bool caseSensitive = false) const;
    int MeasuredHeight(int nIndex, DWORD_PTR data);
    int ItemHeight(int nIndex) const;
    int DefaultItemHeight() const;
    void ApplyFieldHeight();
    void MakeEditPart();
    void MeasureAtCreation();
    void SendMeasureItem(MEASUREITEMSTRUCT& measure);
    void SendDrawItem(DRAWITEMSTRUCT& draw);
    void AdoptLineEdit(QLineEdit* line);
    bool ForwardKey(QEvent* event);
    void DrawOwnerItem(QPainter* painter, const QRect& rect, int nIndex, UINT state, UINT action);

    // DefWindowProc's message groups, each answering nothing for a message not its own.
    // The items: counting, selecting, adding, removing and their data.
    std::optional<LRESULT> DefItemMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The items' texts and the searches for them.
    std::optional<LRESULT> DefItemTextMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The edit part.
    std::optional<LRESULT> DefEditMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The list part: shown, its width and the first visible item.
    std::optional<LRESULT> DefDropDownMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The heights of the field and the items, and the parts' rectangles.
    std::optional<LRESULT> DefGeometryMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window text: the edit part's, or the selected item's.
    std::optional<LRESULT> DefTextMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Qt events of the widgets.
    void OnCurrentIndexChanged();
    void OnActivated();
    void OnTextEdited();
    void OnPopupShown();
    void OnPopupHidden(bool picking);
    void OnFocusEvent(QEvent* event);
    bool OnListEvent(QEvent* event);

    QPointer<kez::ui::ComboBoxWidget> m_combo;
    QPointer<kez::ui::ComboBoxSimpleWidget> m_simple;
    QStandardItemModel* m_model = nullptr;
    QPointer<QLineEdit> m_edit;
    kez::ui::ComboBoxLink* m_link = nullptr;
    CEdit* m_editPart = nullptr;
    std::unique_ptr<CEdit> m_ownEditPart;
    DWORD m_editStyle = 0;
    bool m_forwarding = false;
    kez::ui::ComboBoxDelegate* m_delegate = nullptr;
    int m_quiet = 0;
    int m_fieldHeight = -1;
    int m_itemHeight = -1;
    int m_droppedWidth = 0;
    int m_droppedHeight = 0;
    bool m_dropped = false;
    bool m_closePending = false;
    bool m_picking = false;
    bool m_hasFocus = false;

    DECLARE_MESSAGE_MAP()
};

// A combo's selected index (-1 for none).
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// A combo's text. Loading selects the first item that begins with the text (or, for the
// exact form, equals it, case-blind) and otherwise puts the text into the edit part.
void DDX_CBString(CDataExchange* pDX, int nIDC, std::wstring& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::wstring& value);
