#pragma once

// Rows as the virtual list control shows them: the image, check and colour hooks with
// their defaults, and the mixins that give rows the state behind those hooks.
// A row class combines CRowForVListCtrl (or a typed row) with the mixins it needs and
// forwards the hooks to them, as the generic list rows at the end of this file do;
// its Clone copies the mixin state with the columns.

#include "base/abstractdata/Row.h"
#include "base/abstractdata/VListCtrlColorInfo.h"

#include <cstdint>
#include <map>
#include <memory>

class CImageList;
class CVListCtrl;

class CRowForVListCtrl : public CRow
{
public:
    CRowForVListCtrl() = default;
    CRowForVListCtrl(const CRowForVListCtrl&) = default;
    CRowForVListCtrl(CRowForVListCtrl&&) noexcept = default;
    CRowForVListCtrl& operator=(const CRowForVListCtrl&) = default;
    CRowForVListCtrl& operator=(CRowForVListCtrl&&) noexcept = default;
    ~CRowForVListCtrl() override = default;

    CRow* CreateNew() const override { return new CRowForVListCtrl(); }
    CRow* Clone() const override { return new CRowForVListCtrl(*this); }

    // The list's image list and the list itself, for rows that compute their icon.
    virtual int GetImage(CImageList* imageList = nullptr, CVListCtrl* list = nullptr);
    virtual void SetImage(const int& image);
    virtual int GetImageSmall(CImageList* imageList = nullptr, CVListCtrl* list = nullptr);
    virtual void SetImageSmall(const int& image);
    virtual bool IsChecked() const;
    virtual void SetCheck(const bool& checked);
    // Colours per column id (0: the whole row) and kind (1 text, 2 background).
    virtual void SetColor(const CVListCtrlColor& color, unsigned int columnId, int kind);
    virtual bool GetColor(CVListCtrlColor& color, unsigned int columnId, int kind, bool columnOnly) const;
    virtual bool RemoveColor(unsigned int columnId, int kind, const unsigned long* colorValue = nullptr);
    virtual bool HasColor(unsigned int columnId, int kind, const unsigned long* colorValue = nullptr) const;
    // RemoveColor for the whole row (when asked) and for every column of the row.
    virtual bool RemoveColorAll(int kind, bool includeWholeRow, const unsigned long* colorValue = nullptr);
};

// A large-icon index; -1 until determined.
class CImageable
{
public:
    explicit CImageable(int image = -1) : m_iImage(image) {}
    CImageable(const CImageable&) = default;
    CImageable& operator=(const CImageable&) = default;
    virtual ~CImageable() = default;

    int GetImage() const { return m_iImage; }
    void SetImage(const int& image) { m_iImage = image; }

protected:
    std::int32_t m_iImage;
};

// A small-icon index.
class CImageableSmall
{
public:
    explicit CImageableSmall(int image = 0) : m_iImageSmall(image) {}
    CImageableSmall(const CImageableSmall&) = default;
    CImageableSmall& operator=(const CImageableSmall&) = default;
    virtual ~CImageableSmall() = default;

    int GetImageSmall() const { return m_iImageSmall; }
    void SetImageSmall(const int& image) { m_iImageSmall = image; }

protected:
    std::int32_t m_iImageSmall;
};

class CCheckable
{
public:
    explicit CCheckable(bool checked = false) : m_bChecked(checked) {}
    CCheckable(const CCheckable&) = default;
    CCheckable& operator=(const CCheckable&) = default;
    virtual ~CCheckable() = default;

    bool IsChecked() const { return m_bChecked; }
    void SetCheck(const bool& checked) { m_bChecked = checked; }

protected:
    bool m_bChecked;
};

// Colours per column id (0 for the whole row).
class CColorable
{
public:
    CColorable() = default;
    CColorable(const CColorable& other);
    CColorable(CColorable&&) noexcept = default;
    CColorable& operator=(const CColorable& other);
    CColorable& operator=(CColorable&&) noexcept = default;

    void SetColor(const CVListCtrlColor& color, unsigned int columnId, int kind);
    // Falls back to the whole-row colour unless columnOnly is set or columnId is 0.
    bool GetColor(CVListCtrlColor& color, unsigned int columnId, int kind, bool columnOnly) const;
    bool RemoveColor(unsigned int columnId, int kind, const unsigned long* colorValue = nullptr);
    // With a colour value: the stored colour of the kind is exactly that value (a
    // record without value counts as 0).
    bool HasColor(unsigned int columnId, int kind, const unsigned long* colorValue = nullptr) const;

    using Colors = std::map<unsigned int, CVListCtrlColorInfo>;
    const Colors& GetColors() const;

protected:
    // A mix-in of rows, never deleted through this class: no table of virtual functions of its
    // own in every row.
    ~CColorable() = default;

private:
    // One colour of one kind for the whole row, the common case (a row marked by its
    // background), kept without the map: its value, kind and whether it holds a value, packed.
    struct SRowColor
    {
        std::uint32_t value = 0;
        std::uint8_t kind = 0;
        bool hasValue = false;
        bool set = false;
    };
    // Moves the row colour into the map.
    void MakeMap() const;

    // Few rows are coloured: the colours live out of line, made by the first one set beside a
    // single row colour. At most one of the two is set.
    mutable SRowColor m_rowColor;
    mutable std::unique_ptr<Colors> m_pColors;
};

// ---- Generic list rows ----

class CRowImageable : public CRowForVListCtrl, public CImageable
{
public:
    CRowImageable() = default;
    CRow* CreateNew() const override { return new CRowImageable(); }
    CRow* Clone() const override { return new CRowImageable(*this); }
    int GetImage(CImageList* = nullptr, CVListCtrl* = nullptr) override { return CImageable::GetImage(); }
    void SetImage(const int& image) override { CImageable::SetImage(image); }
};

class CRowImageableSmall : public CRowForVListCtrl, public CImageableSmall
{
public:
    CRowImageableSmall() = default;
    CRow* CreateNew() const override { return new CRowImageableSmall(); }
    CRow* Clone() const override { return new CRowImageableSmall(*this); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};

class CRowCheckable : public CRowForVListCtrl, public CCheckable
{
public:
    CRowCheckable() = default;
    CRow* CreateNew() const override { return new CRowCheckable(); }
    CRow* Clone() const override { return new CRowCheckable(*this); }
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};

// The colour hooks forwarded to CColorable, for row classes that carry it.
#define KEZ_ROW_FORWARD_COLORABLE                                                                                      \
    void SetColor(const CVListCtrlColor& color, unsigned int columnId, int kind) override                              \
    {                                                                                                                  \
        CColorable::SetColor(color, columnId, kind);                                                                   \
    }                                                                                                                  \
    bool GetColor(CVListCtrlColor& color, unsigned int columnId, int kind, bool columnOnly) const override             \
    {                                                                                                                  \
        return CColorable::GetColor(color, columnId, kind, columnOnly);                                                \
    }                                                                                                                  \
    bool RemoveColor(unsigned int columnId, int kind, const unsigned long* colorValue = nullptr) override              \
    {                                                                                                                  \
        return CColorable::RemoveColor(columnId, kind, colorValue);                                                    \
    }                                                                                                                  \
    bool HasColor(unsigned int columnId, int kind, const unsigned long* colorValue = nullptr) const override           \
    {                                                                                                                  \
        return CColorable::HasColor(columnId, kind, colorValue);                                                       \
    }

class CRowColorable : public CRowForVListCtrl, public CColorable
{
public:
    CRowColorable() = default;
    CRow* CreateNew() const override { return new CRowColorable(); }
    CRow* Clone() const override { return new CRowColorable(*this); }
    KEZ_ROW_FORWARD_COLORABLE
};

class CRowColorableImageableSmall : public CRowForVListCtrl, public CColorable, public CImageableSmall
{
public:
    CRowColorableImageableSmall() = default;
    CRow* CreateNew() const override { return new CRowColorableImageableSmall(); }
    CRow* Clone() const override { return new CRowColorableImageableSmall(*this); }
    KEZ_ROW_FORWARD_COLORABLE
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};

class CRowCheckableImageableSmall : public CRowForVListCtrl, public CCheckable, public CImageableSmall
{
public:
    CRowCheckableImageableSmall() = default;
    CRow* CreateNew() const override { return new CRowCheckableImageableSmall(); }
    CRow* Clone() const override { return new CRowCheckableImageableSmall(*this); }
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};

class CRowColorableCheckable : public CRowForVListCtrl, public CColorable, public CCheckable
{
public:
    CRowColorableCheckable() = default;
    CRow* CreateNew() const override { return new CRowColorableCheckable(); }
    CRow* Clone() const override { return new CRowColorableCheckable(*this); }
    KEZ_ROW_FORWARD_COLORABLE
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};

class CRowColorableCheckableImageableSmall : public CRowForVListCtrl,
                                             public CColorable,
                                             public CCheckable,
                                             public CImageableSmall
{
public:
    CRowColorableCheckableImageableSmall() = default;
    CRow* CreateNew() const override { return new CRowColorableCheckableImageableSmall(); }
    CRow* Clone() const override { return new CRowColorableCheckableImageableSmall(*this); }
    KEZ_ROW_FORWARD_COLORABLE
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};
