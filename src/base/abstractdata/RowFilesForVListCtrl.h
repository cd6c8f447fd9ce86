#pragma once

// File rows as the virtual list controls show them. The letters after the prefix name the
// list features a class adds to the file row: C a check box, Co colours, I a large icon,
// IS a small icon. Serialize and the unique key stay the file row's: the list state is not
// written.
//
// The large-icon classes compute their icon through the window layer (the server draws it,
// or the archive icon provider fetches it): the list control installs that computation, so
// programs without windows build these rows too (the archive jobs do).

#include "base/abstractdata/RowFiles.h"

#include <cstdint>
#include <string>

class CRowFilesForVListCtrlC : public CRowFiles, public CCheckable
{
public:
    CRowFilesForVListCtrlC(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name,
                           unsigned short type, std::uint64_t size, bool withTypeName);
    CRowFilesForVListCtrlC(const CRowFilesForVListCtrlC&) = default;
    ~CRowFilesForVListCtrlC() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};

class CRowFilesForVListCtrlCIS : public CRowFilesForVListCtrlC, public CImageableSmall
{
public:
    CRowFilesForVListCtrlCIS(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name,
                             unsigned short type, std::uint64_t size, bool withTypeName);
    CRowFilesForVListCtrlCIS(const CRowFilesForVListCtrlCIS&) = default;
    ~CRowFilesForVListCtrlCIS() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};

class CRowFilesForVListCtrlCo : public CRowFiles, public CColorable
{
public:
    CRowFilesForVListCtrlCo(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name,
                            unsigned short type, std::uint64_t size, bool withTypeName);
    CRowFilesForVListCtrlCo(const CRowFilesForVListCtrlCo&) = default;
    ~CRowFilesForVListCtrlCo() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    KEZ_ROW_FORWARD_COLORABLE
};

class CRowFilesForVListCtrlCoIS : public CRowFilesForVListCtrlCo, public CImageableSmall
{
public:
    CRowFilesForVListCtrlCoIS(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name,
                              unsigned short type, std::uint64_t size, bool withTypeName);
    CRowFilesForVListCtrlCoIS(const CRowFilesForVListCtrlCoIS&) = default;
    ~CRowFilesForVListCtrlCoIS() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};

// The large icon: -1 until determined. With the recompute flag set the next icon the row
// gets replaces its image-list entry (server rows) or is asked for again (archive rows).
class CRowFilesForVListCtrlI : public CRowFiles, public CImageable
{
public:
    CRowFilesForVListCtrlI(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name,
                           unsigned short type, std::uint64_t size, bool withTypeName);
    // The file row's columns; the icon is not determined yet.
    explicit CRowFilesForVListCtrlI(const CRowFiles& row);
    CRowFilesForVListCtrlI(const CRowFilesForVListCtrlI&) = default;
    ~CRowFilesForVListCtrlI() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    // The stored index unless it is -1 or the recompute flag is set; else 0 without an
    // image list, or what ComputeImage gives (not stored: the provider and the server
    // path store it themselves).
    int GetImage(CImageList* imageList = nullptr, CVListCtrl* list = nullptr) override;
    void SetImage(const int& image) override { CImageable::SetImage(image); }

    bool IsRecomputeImage() const { return m_bRecomputeImage; }
    void SetRecomputeImage(bool recompute) { m_bRecomputeImage = recompute; }

    // What GetImage calls for an undetermined icon (CRowFiles::ComputeImage, which needs the
    // window layer); until one is installed such an icon is 0. Installed by the list control.
    using ImageComputer = int (*)(CRowFiles& row, CImageList* imageList, CVListCtrl* list);
    static void SetImageComputer(ImageComputer computer);

protected:
    std::uint8_t m_bRecomputeImage = 0;
};

class CRowFilesForVListCtrlIIS : public CRowFilesForVListCtrlI, public CImageableSmall, public CColorable
{
public:
    CRowFilesForVListCtrlIIS(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name,
                             unsigned short type, std::uint64_t size, bool withTypeName);
    CRowFilesForVListCtrlIIS(const CRowFilesForVListCtrlIIS&) = default;
    ~CRowFilesForVListCtrlIIS() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
    KEZ_ROW_FORWARD_COLORABLE
};

class CRowFilesForVListCtrlIISC : public CRowFilesForVListCtrlIIS, public CCheckable
{
public:
    CRowFilesForVListCtrlIISC(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name,
                              unsigned short type, std::uint64_t size, bool withTypeName);
    CRowFilesForVListCtrlIISC(const CRowFilesForVListCtrlIISC&) = default;
    ~CRowFilesForVListCtrlIISC() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};

class CRowFilesForVListCtrlIS : public CRowFiles, public CImageableSmall
{
public:
    CRowFilesForVListCtrlIS(const unsigned short& serverIndex, const GUID& uuid, const std::wstring& name,
                            unsigned short type, std::uint64_t size, bool withTypeName);
    CRowFilesForVListCtrlIS(const CRowFilesForVListCtrlIS&) = default;
    ~CRowFilesForVListCtrlIS() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override;

    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};
