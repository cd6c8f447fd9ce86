#pragma once

// The objects that travel on the clipboard and in drags: a header and a list of rows,
// written to and read from one byte stream whose header comes first, so that a reader
// can stop after the header or after the first row. Five registered formats carry the
// row-carrying kinds; the files-on-disk kind reads the desktop's list of dropped files.
//
// Readers of offered data take another program's bytes: a stream that is truncated,
// oversized or malformed is refused and the object passed in is left as it was.

#include "base/abstractdata/Row.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/Archive.h"
#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/Ole.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

class CRowExternalFile;

namespace ClipboardUtility {

class COleDataSourceKez;

// The registered formats; registered on first use, at the latest during static
// initialisation of this library.
CLIPFORMAT GetFormatKezFiles();
CLIPFORMAT GetFormatKezKeywords();
CLIPFORMAT GetFormatKezArchives();
CLIPFORMAT GetFormatKezAddOnTemplates();
CLIPFORMAT GetFormatArchiveCompare();

// Operation codes of the header and of the drop targets.
inline constexpr DWORD kOperationNone = 0;
inline constexpr DWORD kOperationMove = 1;
inline constexpr DWORD kOperationDuplicate = 2;
inline constexpr DWORD kOperationLink = 3;

// Streams above this size are refused on reading.
inline constexpr std::size_t kMaxStreamBytes = 512u * 1024u * 1024u;

class CClipboardObject : public CObject
{
public:
    ~CClipboardObject() override = default;

    virtual CLIPFORMAT GetClipboardFormat() const = 0;
    // A new data source for this object, owned by the caller (one reference).
    virtual COleDataSourceKez* CreateDataSource(bool copy);
    virtual bool UseDelayedRendering() const { return false; }
    // Takes the content of an object of the same class; false for another class.
    virtual bool MoveFrom(CClipboardObject& other) = 0;
    // The plain-text form offered with a copy: the names, one per line; empty for none.
    virtual std::wstring GetPlainText() const { return {}; }

protected:
    CClipboardObject() = default;
    CClipboardObject(const CClipboardObject&) = default;
    CClipboardObject& operator=(const CClipboardObject&) = default;
};

class CClipboardKezObjectBase : public CClipboardObject
{
public:
    ~CClipboardKezObjectBase() override;

    // Adds a clone of the row; nothing when the clone fails.
    void AddRow(const CRow& row);
    const std::vector<CRow*>& GetRows() const { return m_rows; }
    std::wstring GetPlainText() const override;
    DWORD GetOperationCode() const { return m_dwOperationCode; }
    void SetOperationCode(DWORD code) { m_dwOperationCode = code; }
    // The rows held after writing; the producer's count after reading a header.
    std::uint64_t GetCount() const { return m_ullCount; }

    virtual void SerializeHeader(CArchive& ar);
    // The header and the first row.
    virtual void SerializeContents(CArchive& ar) = 0;
    // Header and first row from the clipboard, with the format check.
    bool ReadFromClipboard();

    // Back to the empty state of a new object.
    virtual void Clear();
    // Computes now what writing the header derives from the rows, so that a data source
    // answers header requests during a drag without walking the rows.
    virtual void PrepareHeader() {}

protected:
    explicit CClipboardKezObjectBase(DWORD operationCode) : m_dwOperationCode(operationCode) {}
    CClipboardKezObjectBase(const CClipboardKezObjectBase& other);
    CClipboardKezObjectBase(CClipboardKezObjectBase&& other) noexcept;
    CClipboardKezObjectBase& operator=(const CClipboardKezObjectBase& other);
    CClipboardKezObjectBase& operator=(CClipboardKezObjectBase&& other) noexcept;

    void DeleteRows();
    // Takes ownership of a row built for this object.
    void AdoptRow(CRow* row);
    // The whole object with rows of the working row's type.
    void SerializeAll(CArchive& ar, CRow& working);
    // The header and at most the first row; a fresh row of working's type is read.
    void SerializeFirst(CArchive& ar, const CRow& working);

    DWORD m_dwOperationCode = kOperationNone;
    std::uint64_t m_ullCount = 0;
    std::vector<CRow*> m_rows;
    // Changes whenever the rows held change; derived headers cache by it.
    std::uint64_t m_ullRowsVersion = 0;
};

class CClipboardKezObject : public CClipboardKezObjectBase
{
public:
    const std::wstring& GetSourceText() const { return m_strSource; }
    void SerializeHeader(CArchive& ar) override;
    void Clear() override;

protected:
    CClipboardKezObject(const std::wstring& source, DWORD operationCode)
        : CClipboardKezObjectBase(operationCode), m_strSource(source)
    {
    }
    CClipboardKezObject(const CClipboardKezObject&) = default;
    CClipboardKezObject(CClipboardKezObject&&) noexcept = default;
    CClipboardKezObject& operator=(const CClipboardKezObject&) = default;
    CClipboardKezObject& operator=(CClipboardKezObject&&) noexcept = default;

    std::wstring m_strSource;
};

class CClipboardKezFiles : public CClipboardKezObject
{
    DECLARE_SERIAL(CClipboardKezFiles)
public:
    CClipboardKezFiles() : CClipboardKezFiles(std::wstring(), kOperationNone, false) {}
    CClipboardKezFiles(const std::wstring& source, DWORD operationCode, bool archive);
    CClipboardKezFiles(const std::wstring& source, bool archive, DWORD operationCode)
        : CClipboardKezFiles(source, operationCode, archive)
    {
    }
    CClipboardKezFiles(const CClipboardKezFiles&) = default;
    CClipboardKezFiles(CClipboardKezFiles&&) noexcept = default;
    CClipboardKezFiles& operator=(const CClipboardKezFiles&) = default;
    CClipboardKezFiles& operator=(CClipboardKezFiles&&) noexcept = default;

    CLIPFORMAT GetClipboardFormat() const override { return GetFormatKezFiles(); }
    COleDataSourceKez* CreateDataSource(bool copy) override;
    bool UseDelayedRendering() const override { return true; }
    bool MoveFrom(CClipboardObject& other) override;
    void Serialize(CArchive& ar) override;
    void SerializeHeader(CArchive& ar) override;
    void SerializeContents(CArchive& ar) override;
    void Clear() override;
    void PrepareHeader() override { RecomputeCounters(); }

    bool IsArchive() const { return m_bArchive; }
    const CUUID& GetFolderUUID() const { return m_folderUUID; }
    std::uint64_t GetCountWithoutUUID() const { return m_ullWithoutUUID; }
    std::uint64_t GetCountProjects() const { return m_ullProjects; }
    std::uint64_t GetCountFolders() const { return m_ullFolders; }
    std::uint64_t GetCountOthers() const { return m_ullOthers; }

private:
    void RecomputeCounters();

    bool m_bArchive = false;
    // The rows version the counters were computed for; a data source renders the header
    // of an unchanged object on every drag without walking its rows again.
    std::uint64_t m_ullCountedVersion = ~0ull;
    std::uint64_t m_ullWithoutUUID = 0;
    std::uint64_t m_ullProjects = 0;
    std::uint64_t m_ullFolders = 0;
    std::uint64_t m_ullOthers = 0;
    CUUID m_folderUUID;
};

class CClipboardKezKeywords : public CClipboardKezObject
{
    DECLARE_SERIAL(CClipboardKezKeywords)
public:
    CClipboardKezKeywords() : CClipboardKezKeywords(std::wstring(), kOperationNone) {}
    CClipboardKezKeywords(const std::wstring& source, DWORD operationCode) : CClipboardKezObject(source, operationCode)
    {
    }
    CClipboardKezKeywords(const CClipboardKezKeywords&) = default;
    CClipboardKezKeywords(CClipboardKezKeywords&&) noexcept = default;
    CClipboardKezKeywords& operator=(const CClipboardKezKeywords&) = default;
    CClipboardKezKeywords& operator=(CClipboardKezKeywords&&) noexcept = default;

    CLIPFORMAT GetClipboardFormat() const override { return GetFormatKezKeywords(); }
    COleDataSourceKez* CreateDataSource(bool copy) override;
    bool UseDelayedRendering() const override { return true; }
    bool MoveFrom(CClipboardObject& other) override;
    void Serialize(CArchive& ar) override;
    void SerializeContents(CArchive& ar) override;
};

class CClipboardKezAddOnTemplates : public CClipboardKezObject
{
    DECLARE_SERIAL(CClipboardKezAddOnTemplates)
public:
    CClipboardKezAddOnTemplates() : CClipboardKezAddOnTemplates(std::wstring(), kOperationNone) {}
    CClipboardKezAddOnTemplates(const std::wstring& source, DWORD operationCode)
        : CClipboardKezObject(source, operationCode)
    {
    }
    CClipboardKezAddOnTemplates(const CClipboardKezAddOnTemplates&) = default;
    CClipboardKezAddOnTemplates(CClipboardKezAddOnTemplates&&) noexcept = default;
    CClipboardKezAddOnTemplates& operator=(const CClipboardKezAddOnTemplates&) = default;
    CClipboardKezAddOnTemplates& operator=(CClipboardKezAddOnTemplates&&) noexcept = default;

    CLIPFORMAT GetClipboardFormat() const override { return GetFormatKezAddOnTemplates(); }
    COleDataSourceKez* CreateDataSource(bool copy) override;
    bool UseDelayedRendering() const override { return true; }
    bool MoveFrom(CClipboardObject& other) override;
    void Serialize(CArchive& ar) override;
    void SerializeContents(CArchive& ar) override;
};

class CClipboardKezArchives : public CClipboardKezObjectBase
{
    DECLARE_SERIAL(CClipboardKezArchives)
public:
    explicit CClipboardKezArchives(DWORD operationCode = kOperationNone) : CClipboardKezObjectBase(operationCode) {}
    CClipboardKezArchives(const CClipboardKezArchives&) = default;
    CClipboardKezArchives(CClipboardKezArchives&&) noexcept = default;
    CClipboardKezArchives& operator=(const CClipboardKezArchives&) = default;
    CClipboardKezArchives& operator=(CClipboardKezArchives&&) noexcept = default;

    CLIPFORMAT GetClipboardFormat() const override { return GetFormatKezArchives(); }
    COleDataSourceKez* CreateDataSource(bool copy) override;
    bool UseDelayedRendering() const override { return true; }
    bool MoveFrom(CClipboardObject& other) override;
    void Serialize(CArchive& ar) override;
    void SerializeContents(CArchive& ar) override;
};

class CClipboardArchiveCompare : public CClipboardKezObjectBase
{
    DECLARE_SERIAL(CClipboardArchiveCompare)
public:
    explicit CClipboardArchiveCompare(DWORD operationCode = kOperationNone) : CClipboardKezObjectBase(operationCode) {}
    CClipboardArchiveCompare(const CClipboardArchiveCompare&) = default;
    CClipboardArchiveCompare(CClipboardArchiveCompare&&) noexcept = default;
    CClipboardArchiveCompare& operator=(const CClipboardArchiveCompare&) = default;
    CClipboardArchiveCompare& operator=(CClipboardArchiveCompare&&) noexcept = default;

    CLIPFORMAT GetClipboardFormat() const override { return GetFormatArchiveCompare(); }
    COleDataSourceKez* CreateDataSource(bool copy) override;
    bool UseDelayedRendering() const override { return true; }
    bool MoveFrom(CClipboardObject& other) override;
    void Serialize(CArchive& ar) override;
    void SerializeContents(CArchive& ar) override;
};

// Files dropped from the desktop (CF_HDROP), read only.
class CClipboardExternalFiles : public CClipboardObject
{
    DECLARE_SERIAL(CClipboardExternalFiles)
public:
    CClipboardExternalFiles() = default;
    CClipboardExternalFiles(const CClipboardExternalFiles& other);
    CClipboardExternalFiles& operator=(const CClipboardExternalFiles& other);
    ~CClipboardExternalFiles() override;

    CLIPFORMAT GetClipboardFormat() const override { return CF_HDROP; }
    bool MoveFrom(CClipboardObject& other) override;
    // Ignores the archive: builds the rows from the drop list that is set.
    void Serialize(CArchive& ar) override;
    void AddRow(const CRow& row);
    const std::vector<CRowExternalFile*>& GetRows() const { return m_rows; }
    void SetDropList(HDROP drop) { m_hDrop = drop; }
    // The entries of the last drop list that were skipped, with their reasons.
    const std::vector<CDropFileList::Skipped>& GetSkipped() const { return m_skipped; }

private:
    void DeleteRows();

    HDROP m_hDrop = nullptr;
    std::vector<CRowExternalFile*> m_rows;
    std::vector<CDropFileList::Skipped> m_skipped;
};

// ---- Reading (the object passed in is replaced only by a complete read) ----

bool ReadFromClipboard(COleDataObject& dataObject, CClipboardObject& object, bool checkFormat);
bool ReadFromDataObject(COleDataObject& dataObject, CClipboardObject& object, bool checkFormat);
bool ReadKezObjectFromClipboard(COleDataObject& dataObject, CClipboardKezObjectBase& object, bool checkFormat);
bool ReadKezObjectFromDataObject(COleDataObject& dataObject, CClipboardKezObjectBase& object, bool checkFormat);
bool ReadKezObjectHeaderFromClipboard(COleDataObject& dataObject, CClipboardKezObjectBase& object, bool checkFormat);
bool ReadKezObjectHeaderFromDataObject(COleDataObject& dataObject, CClipboardKezObjectBase& object, bool checkFormat);

// Reads a rendering from bytes: whole (lindex -1), header (1) or header and first row (2).
// False, with the object unchanged, for a stream that does not read completely.
bool ReadFromBytes(std::span<const std::uint8_t> bytes, CClipboardKezObjectBase& object, LONG lindex = -1);
// Writes the rendering lindex asks for.
std::vector<std::uint8_t> WriteToBytes(CClipboardKezObjectBase& object, LONG lindex = -1);
// WriteToBytes, appending to bytes.
void AppendToBytes(CClipboardKezObjectBase& object, LONG lindex, std::vector<std::uint8_t>& bytes);
// WriteToBytes into the form Qt hands to readers, written piecewise: the stream is never
// held twice.
QByteArray WriteToByteArray(CClipboardKezObjectBase& object, LONG lindex = -1);

// ---- Clipboard utilities ----

bool IsFormatOnClipboard(CLIPFORMAT format);
bool EmptyClipboard();
// Empties the clipboard only when it holds the files a drag with the right button left
// there (a files object whose header carries no operation); whatever else the user put
// there stays. True when it was emptied.
bool EmptyClipboardOfDraggedFiles();
bool CopyTextToClipboard(const std::wstring& text, HWND owner);

} // namespace ClipboardUtility
