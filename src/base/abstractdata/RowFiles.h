#pragma once

// The row of one object of a server: a file, a folder or a project. Which columns a
// row holds depends on what its creator asked the server for; the row grows column by
// column. Names the per-server caches keep (type and user names, keyword texts) enter
// the row as references to the cached values, never as copies, so a rename in a cache
// shows in every row at once; the caches keep those values alive while the server is
// attached.
//
// Setter families: Add inserts an absent column and keeps a present one, SetOrAdd
// assigns or inserts, Set assigns a present column only. Getters give a shared default
// for a missing or null column or one of another type (the time 0 for dates).

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADNameReferenceList.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADSizeAndType.h"
#include "base/abstractdata/ADTextWithUShort.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/ADVOFChecksum.h"
#include "base/abstractdata/ADpMTString.h"
#include "base/abstractdata/RowSpecialized.h"
#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBitmap;
class CImageList;
class CKezDbI;
class CVKeyword;
class CVListCtrl;
struct VDBFD;
class CVSourceLoc;

class CRowFilesPrimaryKey : public CRowSpecialized
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    // Column 1, also for the null UUID.
    explicit CRowFilesPrimaryKey(const GUID& uuid);
    CRowFilesPrimaryKey(const CRowFilesPrimaryKey&) = default;
    CRowFilesPrimaryKey(CRowFilesPrimaryKey&&) noexcept = default;
    CRowFilesPrimaryKey& operator=(const CRowFilesPrimaryKey&) = default;
    CRowFilesPrimaryKey& operator=(CRowFilesPrimaryKey&&) noexcept = default;
    ~CRowFilesPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    const CUUID& GetUUID() const { return GetColumn<CUUID>(1); }

protected:
    // Without columns, for a row class that adds column 1 itself.
    CRowFilesPrimaryKey() = default;
};

class CRowFiles : public CRowFilesPrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColUUID = 1,
        eColName = 2, // CTextWithUShort: the name, tagged with the type id
        eColType = 3,
        eColTypeName = 4, // reference into the type cache
        eColSizeAndType = 5,
        eColDateModified = 6,
        eColModifiedBy = 7,
        eColModifiedByName = 8, // reference into the user cache
        eColDateCreated = 9,
        eColExpirationDate = 10,
        eColOwner = 11,
        eColOwnerName = 12,
        eColCheckedOutBy = 13,
        eColCheckedOutByName = 14,
        eColLockedBy = 15,
        eColLockedByName = 16,
        eColAccessRights = 17,
        eColKeywordCount = 18,
        eColKeywords = 19, // references into the keyword cache
        eColFolderLinks = 20,
        eColFileLinks = 21,
        eColReferences = 22,
        eColChecksum = 23,
        eColOriginalFileChecksum = 24,
        eColFolderUUID = 25,
        eColPath = 26, // reference to a path its creator keeps alive
        eColTypeNameText = 27,
        eColOwnerNameText = 28,
    };

    // Object types of column 3; any other non-zero id is a file type of the server.
    static constexpr unsigned short kTypeNone = 0;
    static constexpr unsigned short kTypeFolder = 1;
    static constexpr unsigned short kTypeProject = 2;

    // Server indexes: 1 to 254 a connected server, 0 none (archive entries), 255 none.
    static constexpr unsigned short kNoServer = 255;

    // The holder of the cached-name columns (4, 8, 12, 14, 16).
    using CNameReference = ADp<ADpMT<std::wstring>>;

    // Columns 1, 2, 3 and 5 always; column 4 when withTypeName is set and type is not 0.
    // The name is taken over (a caller done with its own name moves it in).
    CRowFiles(const unsigned short& serverIndex, const GUID& uuid, std::wstring name, unsigned short type,
              std::uint64_t size, bool withTypeName);
    // No column at all, for a reader that fills the row from a stream.
    struct SNoColumns
    {
    };
    CRowFiles(unsigned short serverIndex, SNoColumns) : m_usServerIndex(serverIndex) { UseSpace(Space()); }
    CRowFiles(const CRowFiles& other) : CRowFilesPrimaryKey(), m_usServerIndex(other.m_usServerIndex)
    {
        UseSpace(Space());
        CopyColumns(other);
    }
    CRowFiles(CRowFiles&& other) noexcept : CRowFilesPrimaryKey(), m_usServerIndex(other.m_usServerIndex)
    {
        UseSpace(Space());
        TakeColumns(other);
    }
    CRowFiles& operator=(const CRowFiles&) = default;
    CRowFiles& operator=(CRowFiles&&) noexcept = default;
    ~CRowFiles() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowFiles(*this); }
    // The clipboard and drag stream; the reference columns do not travel. Final, so that
    // a stream of rows may take the form with SStreamServers for any file row.
    void Serialize(CArchive& ar) final;
    // The server names of one stream of rows: a run of rows of one server looks its name
    // (writing) or its index (reading) up once.
    struct SStreamServers
    {
        bool stored = false;
        unsigned short storedIndex = 0;
        std::wstring storedName;
        bool found = false;
        std::wstring foundName;
        unsigned short foundIndex = 0;
        std::wstring readName;
    };
    void Serialize(CArchive& ar, SStreamServers& servers);

    const unsigned short& GetServerIndex() const { return m_usServerIndex; }
    // The session of the row's connected server; null for index 0, 255 and above, and for
    // an index no connected server has.
    CKezDbI* GetKezDbServer() const;

    // ---- Getters ----

    const CTextWithUShort& GetName() const { return GetColumn<CTextWithUShort>(eColName); }
    const unsigned short& GetType() const { return GetColumn<unsigned short>(eColType); }
    const SSizeAndType& GetSizeAndType() const { return GetColumn<SSizeAndType>(eColSizeAndType); }
    const CTimeVQZA& GetDateModified() const { return GetTimeColumn(eColDateModified); }
    const unsigned short& GetModifiedByID() const { return GetColumn<unsigned short>(eColModifiedBy); }
    const CTimeVQZA& GetDateCreated() const { return GetTimeColumn(eColDateCreated); }
    const CTimeVQZA& GetExpirationDate() const { return GetTimeColumn(eColExpirationDate); }
    const unsigned short& GetOwnerID() const { return GetColumn<unsigned short>(eColOwner); }
    const unsigned short& GetAccessRights() const { return GetColumn<unsigned short>(eColAccessRights); }
    const unsigned int& GetFolderLinkCount() const { return GetColumn<unsigned int>(eColFolderLinks); }
    const unsigned int& GetReferencedByCount() const { return GetColumn<unsigned int>(eColFileLinks); }
    const unsigned int& GetReferenceCount() const { return GetColumn<unsigned int>(eColReferences); }
    const CCRC64& GetChecksum() const { return GetColumn<CCRC64>(eColChecksum); }
    const CUUID& GetFolderUUID() const { return GetColumn<CUUID>(eColFolderUUID); }

    // The column's holder whatever its null state; null when missing or of another type.
    AD<unsigned short>* GetADType() const { return GetColumnHolder<unsigned short>(eColType); }
    AD<unsigned short>* GetADModifiedBy() const { return GetColumnHolder<unsigned short>(eColModifiedBy); }
    AD<unsigned short>* GetADOwnedBy() const { return GetColumnHolder<unsigned short>(eColOwner); }
    AD<unsigned short>* GetCheckedOutByValue() const { return GetColumnHolder<unsigned short>(eColCheckedOutBy); }
    AD<unsigned short>* GetLockedByValue() const { return GetColumnHolder<unsigned short>(eColLockedBy); }
    AD<CUUID>* GetFolderUUIDValue() const { return GetColumnHolder<CUUID>(eColFolderUUID); }
    // The path column 26 refers to; null when missing or null.
    const std::wstring* GetPath() const;

    // ---- Presence (a holder in the map, whatever its null state) ----

    bool HasTypeName() const { return HasColumn(eColTypeName); }
    bool HasDateModified() const { return HasColumn(eColDateModified); }
    bool HasModifiedBy() const { return HasColumn(eColModifiedBy); }
    bool HasDateCreated() const { return HasColumn(eColDateCreated); }
    bool HasOwner() const { return HasColumn(eColOwner); }
    bool HasAccessRights() const { return HasColumn(eColAccessRights); }
    bool HasKeywordCount() const { return HasColumn(eColKeywordCount); }
    bool HasKeywords() const { return HasColumn(eColKeywords); }
    bool HasFileLinks() const { return HasColumn(eColFileLinks); }
    bool HasReferences() const { return HasColumn(eColReferences); }
    bool HasChecksum() const { return HasColumn(eColChecksum); }
    bool HasOriginalFileChecksum() const { return HasColumn(eColOriginalFileChecksum); }

    // ---- Name, type and size ----

    // Keeps the stored tag (0 for a null value); false when column 2 is missing or not a
    // name with type.
    bool SetName(const std::wstring& name, bool* changed = nullptr);
    // Tags column 2 and sets a present column 3; with withTypeName also refreshes or
    // adds column 4. False when column 2 is not a name with type or column 3 is missing.
    bool SetType(const unsigned short& type, bool withTypeName);
    // Type 0 means the row's own type (column 3). SetTypeName assigns a present column 4;
    // SetTypeNameReference adds an absent one.
    bool SetTypeName(unsigned short type);
    bool SetTypeNameReference(unsigned short type);
    // Keeps the stored type of column 5; false when column 5 is missing or of another type.
    bool SetSize(const std::uint64_t& size, bool* changed = nullptr);

    // ---- Dates ----

    bool AddDateModified(const CTimeVQZA& time) { return AddColumn(eColDateModified, time); }
    bool AddDateModified() { return AddNullColumn<CTimeVQZA>(eColDateModified); }
    void SetOrAddDateModified(const CTimeVQZA& time) { SetOrAddColumn(eColDateModified, time); }
    bool AddDateCreated(const CTimeVQZA& time) { return AddColumn(eColDateCreated, time); }
    void SetOrAddDateCreated(const CTimeVQZA& time) { SetOrAddColumn(eColDateCreated, time); }
    bool AddExpirationDate(const CTimeVQZA& time) { return AddColumn(eColExpirationDate, time); }
    void SetOrAddExpirationDate(const CTimeVQZA& time) { SetOrAddColumn(eColExpirationDate, time); }

    // ---- Users ----
    //
    // The id setters with withNickname also set the partner name column. The name
    // setters take a user id, 0 meaning the id stored in the partner column (which must
    // then hold a value), and store a reference to the user's cached name, or to
    // nothing for a user the cache does not know.

    bool AddModifiedBy(const unsigned short& id, bool withNickname);
    void SetOrAddModifiedBy(const unsigned short& id, bool withNickname);
    bool SetModifiedBy(const unsigned short& id, bool withNickname, bool* changed = nullptr);
    bool AddModifiedByNickname(unsigned short id);
    void SetOrAddModifiedByNickname(unsigned short id);
    bool SetModifiedByNickname(unsigned short id);

    bool AddOwnedBy(const unsigned short& id, bool withNickname);
    void SetOrAddOwnedBy(const unsigned short& id, bool withNickname);
    bool SetOwnedBy(const unsigned short& id, bool withNickname, bool* changed = nullptr);
    bool AddOwnedByNickname(unsigned short id);
    void SetOrAddOwnedByNickname(unsigned short id);
    bool SetOwnedByNickname(unsigned short id);

    bool AddCheckedOutBy(const unsigned short& id, bool withNickname);
    void SetOrAddCheckedOutBy(const unsigned short& id, bool withNickname);
    bool SetCheckedOutBy(const unsigned short& id, bool withNickname, bool* changed = nullptr);
    bool AddCheckedOutByNickname(unsigned short id);
    void SetOrAddCheckedOutByNickname(unsigned short id);
    bool SetCheckedOutByNickname(unsigned short id);

    bool AddLockedBy(const unsigned short& id, bool withNickname);
    void SetOrAddLockedBy(const unsigned short& id, bool withNickname);
    bool SetLockedBy(const unsigned short& id, bool withNickname, bool* changed = nullptr);
    bool AddLockedByNickname(unsigned short id);
    void SetOrAddLockedByNickname(unsigned short id);
    bool SetLockedByNickname(unsigned short id);

    // ---- Rights, keywords, links, checksums, folder, path ----

    bool AddAccessRights(const unsigned short& rights) { return AddColumn(eColAccessRights, rights); }
    // A newly inserted column reports a change.
    void SetOrAddAccessRights(const unsigned short& rights, bool* changed = nullptr);

    bool AddKeywordCount(const unsigned int& count) { return AddColumn(eColKeywordCount, count); }
    bool AddKeywordCount() { return AddNullColumn<unsigned int>(eColKeywordCount); }
    void SetOrAddKeywordCount(const unsigned int& count) { SetOrAddColumn(eColKeywordCount, count); }
    // References to the keyword texts of this row's server, one per id.
    void SetOrAddKeywords(const std::vector<unsigned short>& keywordIds);

    bool AddFolderLinks(const unsigned int& count) { return AddColumn(eColFolderLinks, count); }
    bool AddFolderLinks() { return AddNullColumn<unsigned int>(eColFolderLinks); }
    void SetOrAddFolderLinkCount(const unsigned int& count) { SetOrAddColumn(eColFolderLinks, count); }
    bool AddFileLinks(const unsigned int& count) { return AddColumn(eColFileLinks, count); }
    bool AddFileLinks() { return AddNullColumn<unsigned int>(eColFileLinks); }
    void SetOrAddFileLinks(const unsigned int& count) { SetOrAddColumn(eColFileLinks, count); }
    bool AddReferences(const unsigned int& count) { return AddColumn(eColReferences, count); }
    bool AddReferences() { return AddNullColumn<unsigned int>(eColReferences); }
    void SetOrAddReferences(const unsigned int& count) { SetOrAddColumn(eColReferences, count); }

    bool AddChecksum(const CCRC64& checksum) { return AddColumn(eColChecksum, checksum); }
    bool AddChecksum() { return AddNullColumn<CCRC64>(eColChecksum); }
    void SetOrAddChecksum(const CCRC64& checksum) { SetOrAddColumn(eColChecksum, checksum); }
    bool AddOriginalFileChecksum(const CVOFChecksum& checksum) { return AddColumn(eColOriginalFileChecksum, checksum); }
    bool AddOriginalFileChecksum() { return AddNullColumn<CVOFChecksum>(eColOriginalFileChecksum); }
    void SetOrAddOriginalFileChecksum(const CVOFChecksum& checksum)
    {
        SetOrAddColumn(eColOriginalFileChecksum, checksum);
    }

    bool AddFolderUUID(const GUID& uuid) { return AddColumn(eColFolderUUID, CUUID(uuid)); }
    // Inserts only when column 25 is absent; true only when it inserted. The column refers
    // to the folder's shared UUID, so the rows of one folder hold no copy of it.
    bool SetOrAddSourceFolderUUID(const GUID& uuid);
    // Column 25 then refers to the folder's shared UUID, whether it held a value or a reference.
    void SetOrAddFolderUUID(const GUID& uuid);
    // The one copy of a folder's UUID that rows refer to; it lives as long as the process.
    static const CUUID* GetSharedFolderUUID(const GUID& uuid);

    // The path must outlive the row.
    bool SetPathReference(const std::wstring* path) { return AddHolder(eColPath, ADp<std::wstring>(path)); }
    bool AddTypeNameText(const std::wstring& name) { return AddColumn(eColTypeNameText, name); }
    bool AddOwnerName(const std::wstring& name) { return AddColumn(eColOwnerNameText, name); }

    // ---- Images (defined with the list control) ----
    //
    // Indices into the list's normal image list; 0 means no icon. A server row draws its
    // icon from the server at once; an archive row (server index 0 with a path) asks the
    // archive icon provider, which answers 5 while the icon is on its way.

    int ComputeImage(CImageList* imageList, CVListCtrl* list);
    int GetSmallImage(CBitmap* bitmap);
    int ComputeImageAndBitmap(CImageList* imageList, CBitmap* bitmap, CVListCtrl* list);
    // Reads the file's record and draws its icon into imageList (the result then is the
    // row's image index) and into bitmapOut, which stays the caller's (the result then is
    // 1 on success). 0 when it cannot produce one.
    static int GetImageFromServer(CRowFiles& row, CImageList* imageList, CBitmap* bitmapOut);

    // ---- Filling from the server ----

    // Wanted-column flags of FillColumns; the same flag asks for the same columns whatever
    // the object's kind.
    enum EWantedColumns : unsigned int
    {
        eWantSize = 0x1,
        eWantName = 0x2,
        eWantAccessRights = 0x4,
        eWantOwner = 0x8,
        eWantModifiedBy = 0x10,
        eWantDateCreated = 0x20,
        eWantDateModified = 0x40,
        eWantCheckedOutBy = 0x80,
        eWantLockedBy = 0x100,
        eWantKeywordCount = 0x200,
        eWantFolderLinks = 0x400,
        eWantFileLinks = 0x800,
        eWantReferences = 0x1000,
        eWantKeywords = 0x2000,
        eWantChecksum = 0x4000,
        eWantExpirationDate = 0x8000,
        eWantOriginalFileChecksum = 0x10000,
        eWantType = 0x20000,
    };

    // The user data of FillColumns' record callback: the row to fill and the request bits
    // that were sent.
    struct SToPassToCallback
    {
        SToPassToCallback(CRowFiles* row, std::uint32_t* request) : m_pRow(row), m_pRequest(request) {}
        virtual ~SToPassToCallback() = default;

        CRowFiles* m_pRow;
        std::uint32_t* m_pRequest;
    };

    struct SFolderLinksOptions
    {
        bool firstOnly = false;  // stop after the first row added
        std::wstring linkName;   // when not empty, only links of this name count
        bool parentOnly = false; // only the object's parent folder
    };

    // Completes the row through the session db: a folder or project by one direct query per
    // wanted group, any other row by one enumeration carrying every wanted group. onlyMissing
    // skips what the row already holds; found (may be null) receives false when the server
    // does not deliver the object. Columns filled before a failure stay.
    bool FillColumns(const CKezDbI* db, unsigned int wanted, bool onlyMissing, bool* found);
    // One row per folder the object is linked into (with parentOnly: its parent, or the
    // server itself with the null UUID for an object at the top). The number of rows in out;
    // the rows gathered so far when the server fails.
    static std::size_t GetFolderLinks(const unsigned short& serverIndex, const GUID& objectUuid,
                                      std::vector<CRowFiles>& out, const SFolderLinksOptions& options);

    // ---- Keywords of a server ----

    // One entry per id, in order: the keyword cache's text object, null for an unknown
    // id; empty for server index 0.
    static void GetKeywordValues(const unsigned short& serverIndex, std::vector<const ADpMT<std::wstring>*>& out,
                                 const std::vector<unsigned short>& keywordIds);
    // The keyword texts sorted without regard to case (equal texts in insertion order)
    // and joined by ";". A null text does nothing.
    static void GetKeywordsText(const unsigned short& serverIndex, const std::vector<unsigned short>& keywordIds,
                                std::wstring* text);
    static void GetKeywordsText(const std::vector<CVKeyword>& keywords, std::wstring* text);

private:
    struct SUserColumns;
    static const SUserColumns s_ModifiedBy;
    static const SUserColumns s_OwnedBy;
    static const SUserColumns s_CheckedOutBy;
    static const SUserColumns s_LockedBy;

    const CTimeVQZA& GetTimeColumn(unsigned int columnId) const;

    bool AddUser(const SUserColumns& columns, const unsigned short& id, bool withNickname);
    void SetOrAddUser(const SUserColumns& columns, const unsigned short& id, bool withNickname);
    bool SetUser(const SUserColumns& columns, const unsigned short& id, bool withNickname, bool* changed);
    // The user's cached name, resolving id 0 through the partner column; false (after
    // the ordering report) when that column holds no id.
    bool ResolveUserName(const SUserColumns& columns, unsigned short id, const wchar_t* message,
                         const CVSourceLoc& location, CNameReference& reference) const;

    bool FillContainerColumns(const CKezDbI& db, unsigned int wanted, bool onlyMissing, bool* found);
    bool FillFileColumns(const CKezDbI& db, unsigned int wanted, bool onlyMissing, bool* found);
    static bool FillFromRecord(const char* folderPath, const VDBFD* record, void* userData);

    // The type's cached name; type 0 reads column 3.
    const ADpMT<std::wstring>* FindTypeName(unsigned short type) const;

    // A listing's columns: the name's holder, the cells of id and size, of type, both
    // dates, owner, modifier, rights, links and checksum, and three references (the type,
    // modifier and owner names, or the folder's UUID). Expiration, checked out and locked
    // by are zero but for few files, and zero takes no bytes; further columns and values
    // go to blocks of their own.
    static constexpr std::size_t kListingBytes = sizeof(AD<CTextWithUShort>) + 2 * 16 + 11 * 8;

    SSpace Space() { return {static_cast<void*>(&m_space), sizeof m_space}; }

    unsigned short m_usServerIndex = 0;
    SSpaceBytes<kListingBytes> m_space;
};
