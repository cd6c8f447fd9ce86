/*
 * Keeps the columns of a file row consistent and moves the row through an archive. Type, user and
 * keyword names are not copied into the row: the setters look them up by server index and id and
 * store references to the cached names, so the server index must be set before a name is resolved.
 * The four user roles share one implementation, driven by a table of column ids and member
 * pointers. Serialize writes the server's name and then one entry per column, whose form depends
 * only on the column id; names held as references are not carried.
 */
#include "base/abstractdata/RowFiles.h"

#include "base/abstractdata/ADHoldsValueType.h"
#include "base/abstractdata/ServerDataNames.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/kezdbi/VKeyword.h"
#include "base/platform/win/Archive.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

namespace {

// Built with the other static key descriptions while the program starts.
[[maybe_unused]] const CUniqueKeyOfRow& g_rowFilesKey = CRowFilesPrimaryKey::GetKey();

// This is a macro so that __LINE__ is taken where it is used. Inside KEZ_USER_NAME_SETTERS that is
// the line of the expansion, the same for all its setters, so the function name is what tells
// their reports apart.
#define KEZ_SETTER_LOC(function) CVSourceLoc(function, KEZ_WFILE, __LINE__)

// Index 0, kNoServer and everything above kNoServer stand for no server.
bool IsServerIndex(unsigned short serverIndex)
{
    return serverIndex != 0 && serverIndex < CRowFiles::kNoServer;
}

// Gives null for an index that is no server, so callers must test the result before asking it for
// a name.
const KezAD::IServerDataNames* NamesOf(unsigned short serverIndex)
{
    return IsServerIndex(serverIndex) ? KezAD::GetServerDataNames() : nullptr;
}

// Reports a name setter called with 0 while the column it would take the id from is missing or
// null. The setters then return without touching the name column.
void ReportOrderingError(const CVSourceLoc& location, const wchar_t* message)
{
    KezDebug::ReportError(location, 1, KezDebug::eInvalidCaseValue, message, true);
}

} // namespace

// ---- CRowFilesPrimaryKey ----

const CRowFilesPrimaryKey::CKey& CRowFilesPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowFilesPrimaryKey::CRowFilesPrimaryKey(const GUID& uuid)
{
    AddColumn(1, CUUID(uuid));
}

// ---- CRowFiles ----

// The id column of a user, its name column and the name setters of each family, so an
// id setter with withNickname calls the public name setter (and reports from there).
struct CRowFiles::SUserColumns
{
    unsigned int idColumn;
    unsigned int nameColumn;
    bool (CRowFiles::*addName)(unsigned short);
    void (CRowFiles::*setOrAddName)(unsigned short);
    bool (CRowFiles::*setName)(unsigned short);
};

// Each table ties one role's two columns to its three name setters. The shared AddUser,
// SetOrAddUser and SetUser pick the setter of their own family from it, so a wrong entry would
// write one role's name into another role's column.
const CRowFiles::SUserColumns CRowFiles::s_ModifiedBy{
    eColModifiedBy, eColModifiedByName, &CRowFiles::AddModifiedByNickname, &CRowFiles::SetOrAddModifiedByNickname,
    &CRowFiles::SetModifiedByNickname};
const CRowFiles::SUserColumns CRowFiles::s_OwnedBy{eColOwner, eColOwnerName, &CRowFiles::AddOwnedByNickname,
                                                   &CRowFiles::SetOrAddOwnedByNickname, &CRowFiles::SetOwnedByNickname};
const CRowFiles::SUserColumns CRowFiles::s_CheckedOutBy{
    eColCheckedOutBy, eColCheckedOutByName, &CRowFiles::AddCheckedOutByNickname,
    &CRowFiles::SetOrAddCheckedOutByNickname, &CRowFiles::SetCheckedOutByNickname};
const CRowFiles::SUserColumns CRowFiles::s_LockedBy{eColLockedBy, eColLockedByName, &CRowFiles::AddLockedByNickname,
                                                    &CRowFiles::SetOrAddLockedByNickname,
                                                    &CRowFiles::SetLockedByNickname};

// The type is stored three times: as the tag of the name, in its own column and beside the size.
// The server index is initialised before the body runs because SetTypeNameReference needs it to
// find the type's name.
CRowFiles::CRowFiles(const unsigned short& serverIndex, const GUID& uuid, std::wstring name, unsigned short type,
                     std::uint64_t size, bool withTypeName)
    : m_usServerIndex(serverIndex)
{
    UseSpace(Space());
    AddColumn(eColUUID, CUUID(uuid));
    AddColumn(eColName, CTextWithUShort(type, std::move(name)));
    AddColumn(eColType, type);
    AddColumn(eColSizeAndType, SSizeAndType{size, type});
    if (withTypeName && type != kTypeNone)
        SetTypeNameReference(type);
}

// The new row has its four base columns present and belongs to no server. Without a type name
// requested, no lookup takes place.
CRow* CRowFiles::CreateNew() const
{
    return new CRowFiles(0, CUUID(), std::wstring(), kTypeNone, 0, false);
}

const CTimeVQZA& CRowFiles::GetTimeColumn(unsigned int columnId) const
{
    // Not the shared default of time values (the program's start): a file row without
    // a date reads as no date.
    static const CTimeVQZA s_noTime;
    // A missing column and a null value are told apart here but lead to the same result, the
    // static no-date value.
    const AD<CTimeVQZA>* holder = GetColumnHolder<CTimeVQZA>(columnId);
    const CTimeVQZA* value = holder ? holder->Get() : nullptr;
    return value ? *value : s_noTime;
}

// Null means either that the column is missing or that its value is null. Otherwise the pointer
// refers to the value held by the row, so it must not outlive that column.
const std::wstring* CRowFiles::GetPath() const
{
    const AD<std::wstring>* holder = GetColumnHolder<std::wstring>(eColPath);
    return holder ? holder->Get() : nullptr;
}

// ---- Name, type and size ----

bool CRowFiles::SetName(const std::wstring& name, bool* changed)
{
    // Only an existing name column is changed; a missing one is not added, and changed is then set
    // to false so the caller does not read a stale flag.
    AD<CTextWithUShort>* holder = GetColumnHolder<CTextWithUShort>(eColName);
    if (!holder) {
        if (changed)
            *changed = false;
        return false;
    }
    const CTextWithUShort* stored = holder->Get();
    // The tag beside the text is the type id and has to survive a rename: (7, "a.txt") renamed to
    // "b.txt" becomes (7, "b.txt"). A null name has no tag to keep and gets 0.
    holder->Set(CTextWithUShort(stored ? stored->GetUShort() : 0, name), changed);
    return true;
}

bool CRowFiles::SetType(const unsigned short& type, bool withTypeName)
{
    // The name column is checked before anything is written, so a row without it is left
    // unchanged.
    AD<CTextWithUShort>* name = GetColumnHolder<CTextWithUShort>(eColName);
    if (!name)
        return false;
    const CTextWithUShort* stored = name->Get();
    name->Set(CTextWithUShort(type, stored ? stored->GetText() : std::wstring()));

    const bool hasType = SetColumn(eColType, type);
    if (!withTypeName)
        return hasType;
    // An existing type name column is pointed at the new type's name, and a missing one is added.
    // This runs after the type column was set, because both calls fall back on that column when
    // type is kTypeNone.
    const bool typeName = HasTypeName() ? SetTypeName(type) : SetTypeNameReference(type);
    return hasType && typeName;
}

// Returns null when the row has no server or the type is kTypeNone. Callers store that null as a
// reference without a name.
const ADpMT<std::wstring>* CRowFiles::FindTypeName(unsigned short type) const
{
    const KezAD::IServerDataNames* names = NamesOf(m_usServerIndex);
    return names && type != kTypeNone ? names->GetpTypeName(m_usServerIndex, type) : nullptr;
}

bool CRowFiles::SetTypeName(unsigned short type)
{
    // kTypeNone asks for the type already in the row, which therefore has to be present and not
    // null. A missing type is reported as a wrong order of calls.
    if (type == kTypeNone) {
        bool isNull = true;
        if (!GetValue(eColType, &isNull) || isNull) {
            ReportOrderingError(KEZ_SETTER_LOC(L"CRowFiles::SetTypeName"),
                                L"You must call 'SetType' before 'SetTypeName' with parameter = 0!");
            return false;
        }
        type = GetType();
    }
    KezAD::ADBase* holder = FindValue(eColTypeName);
    if (!holder)
        return false;
    // The holder is kept and only its target changes. A row without the type name column is not
    // extended; SetTypeNameReference is the call that adds it.
    holder->Assign(CNameReference(FindTypeName(type)));
    return true;
}

bool CRowFiles::SetTypeNameReference(unsigned short type)
{
    if (type == kTypeNone)
        type = GetType();
    return AddReference(eColTypeName, FindTypeName(type));
}

bool CRowFiles::SetSize(const std::uint64_t& size, bool* changed)
{
    AD<SSizeAndType>* holder = GetColumnHolder<SSizeAndType>(eColSizeAndType);
    if (!holder) {
        if (changed)
            *changed = false;
        return false;
    }
    const SSizeAndType* stored = holder->Get();
    // The size shares its column with the type id, so the stored id is carried over. For example
    // (100, type 7) with a new size of 250 becomes (250, type 7).
    holder->Set(SSizeAndType{size, stored ? stored->m_usTypeId : kTypeNone}, changed);
    return true;
}

// ---- Users ----

bool CRowFiles::AddUser(const SUserColumns& columns, const unsigned short& id, bool withNickname)
{
    AddColumn(columns.idColumn, id);
    // Presence is checked after the add, and without an id column no name is added either.
    if (!HasColumn(columns.idColumn))
        return false;
    if (withNickname)
        return (this->*columns.addName)(id);
    return true;
}

// The id is written before the name, because the name setter reads it back when id is 0. Passing 0
// with withNickname thus finds a present column holding 0, reports nothing and stores an empty
// name reference.
void CRowFiles::SetOrAddUser(const SUserColumns& columns, const unsigned short& id, bool withNickname)
{
    SetOrAddColumn(columns.idColumn, id);
    if (withNickname)
        (this->*columns.setOrAddName)(id);
}

bool CRowFiles::SetUser(const SUserColumns& columns, const unsigned short& id, bool withNickname, bool* changed)
{
    // A local flag is used because the caller may pass a null changed, while the choice below
    // needs to know whether the id is new.
    bool valueChanged = false;
    const bool present = SetColumn(columns.idColumn, id, &valueChanged);
    if (changed)
        *changed = valueChanged;
    // The name is looked up again only when the id really changed. The result is then that of the
    // name setter, so it is false when the name column is missing; otherwise it tells whether the
    // id column is present.
    if (withNickname && valueChanged)
        return (this->*columns.setName)(id);
    return present;
}

// Turns a user id into a reference to the cached name, with 0 meaning the id already in the row.
// False means that id was missing or null and reference is untouched. True does not promise a
// name: an id of 0 or a row without a server gives a null reference.
bool CRowFiles::ResolveUserName(const SUserColumns& columns, unsigned short id, const wchar_t* message,
                                const CVSourceLoc& location, CNameReference& reference) const
{
    if (id == 0) {
        bool isNull = true;
        if (!GetValue(columns.idColumn, &isNull) || isNull) {
            ReportOrderingError(location, message);
            return false;
        }
        id = GetColumn<unsigned short>(columns.idColumn);
    }
    const KezAD::IServerDataNames* names = NamesOf(m_usServerIndex);
    reference = CNameReference(names && id != 0 ? names->GetpUserName(m_usServerIndex, id) : nullptr);
    return true;
}

// Defines six methods for one role: three that set the name and three that set the id and pass on
// to the shared helpers. Add creates the column, SetOrAdd creates or changes it, and Set changes
// only a column that exists. The role is also pasted into the error texts, so each message names
// the method that was really called.
#define KEZ_USER_NAME_SETTERS(User, columns)                                                                           \
    bool CRowFiles::Add##User##Nickname(unsigned short id)                                                             \
    {                                                                                                                  \
        CNameReference reference;                                                                                      \
        if (!ResolveUserName(columns, id,                                                                              \
                             L"You must call 'Add" #User "' before 'Add" #User "Nickname' with parameter = 0!",        \
                             KEZ_SETTER_LOC(L"CRowFiles::Add" #User "Nickname"), reference))                           \
            return false;                                                                                              \
        return AddReference<ADpMT<std::wstring>>(columns.nameColumn, reference.Get());                                 \
    }                                                                                                                  \
    void CRowFiles::SetOrAdd##User##Nickname(unsigned short id)                                                        \
    {                                                                                                                  \
        CNameReference reference;                                                                                      \
        if (ResolveUserName(columns, id,                                                                               \
                            L"You must call 'SetOrAdd" #User "' before 'SetOrAdd" #User                                \
                            "Nickname' with parameter = 0!",                                                           \
                            KEZ_SETTER_LOC(L"CRowFiles::SetOrAdd" #User "Nickname"), reference))                       \
            SetOrAddHolder(columns.nameColumn, reference);                                                             \
    }                                                                                                                  \
    bool CRowFiles::Set##User##Nickname(unsigned short id)                                                             \
    {                                                                                                                  \
        CNameReference reference;                                                                                      \
        if (!ResolveUserName(columns, id,                                                                              \
                             L"You must call 'Set" #User "' before 'Set" #User "Nickname' with parameter = 0!",        \
                             KEZ_SETTER_LOC(L"CRowFiles::Set" #User "Nickname"), reference))                           \
            return false;                                                                                              \
        KezAD::ADBase* holder = FindValue(columns.nameColumn);                                                         \
        if (!holder)                                                                                                   \
            return false;                                                                                              \
        holder->Assign(reference);                                                                                     \
        return true;                                                                                                   \
    }                                                                                                                  \
    bool CRowFiles::Add##User(const unsigned short& id, bool withNickname)                                             \
    {                                                                                                                  \
        return AddUser(columns, id, withNickname);                                                                     \
    }                                                                                                                  \
    void CRowFiles::SetOrAdd##User(const unsigned short& id, bool withNickname)                                        \
    {                                                                                                                  \
        SetOrAddUser(columns, id, withNickname);                                                                       \
    }                                                                                                                  \
    bool CRowFiles::Set##User(const unsigned short& id, bool withNickname, bool* changed)                              \
    {                                                                                                                  \
        return SetUser(columns, id, withNickname, changed);                                                            \
    }

// The first argument forms the method names, which must match the member pointers in the table
// given second. This line defines AddModifiedBy, AddModifiedByNickname and their Set and SetOrAdd
// forms.
KEZ_USER_NAME_SETTERS(ModifiedBy, s_ModifiedBy)
KEZ_USER_NAME_SETTERS(OwnedBy, s_OwnedBy)
KEZ_USER_NAME_SETTERS(CheckedOutBy, s_CheckedOutBy)
KEZ_USER_NAME_SETTERS(LockedBy, s_LockedBy)

#undef KEZ_USER_NAME_SETTERS

// ---- Rights, keywords, folder ----

void CRowFiles::SetOrAddAccessRights(const unsigned short& rights, bool* changed)
{
    // A new column is a cell, not a holder, so that it stays in the row's space.
    if (FindIndex(eColAccessRights) == kNotFound) {
        AddColumn(eColAccessRights, rights);
        if (changed)
            *changed = true;
        return;
    }
    // The column is known to exist here, so a false result does not mean that it is missing. The
    // value is then handed over in a holder of its own.
    if (!SetColumn(eColAccessRights, rights, changed))
        SetOrAddValue(eColAccessRights, AD<unsigned short>(rights), nullptr, true, changed);
}

void CRowFiles::SetOrAddKeywords(const std::vector<unsigned short>& keywordIds)
{
    CNameReferenceList keywords;
    // The list keeps the order and number of the ids, with a null entry where no name is known,
    // except that server index 0 gives an empty list.
    GetKeywordValues(m_usServerIndex, keywords, keywordIds);
    SetOrAddColumn(eColKeywords, keywords);
}

bool CRowFiles::SetOrAddSourceFolderUUID(const GUID& uuid)
{
    // The first folder wins: a column that is already there is kept and false is returned.
    // SetOrAddFolderUUID is the one that overwrites.
    if (FindIndex(eColFolderUUID) != kNotFound)
        return false;
    return AddReference(eColFolderUUID, GetSharedFolderUUID(uuid));
}

void CRowFiles::SetOrAddFolderUUID(const GUID& uuid)
{
    // A present reference takes the new target; a present value takes the UUID's value.
    SetOrAddHolder(eColFolderUUID, ADp<CUUID>(GetSharedFolderUUID(uuid)));
}

// Returns the one shared copy of a folder's UUID, so many rows can refer to the same value without
// owning it. Rows may keep the pointer, because entries are neither erased nor changed and a map
// does not move its nodes when it grows.
const CUUID* CRowFiles::GetSharedFolderUUID(const GUID& uuid)
{
    static std::mutex s_lock;
    // The map is allocated and not deleted, so the pointers also hold for rows destroyed while the
    // program's static objects are torn down.
    static auto* const s_uuids = new std::map<std::array<std::uint8_t, 16>, CUUID>;
    const CUUID value(uuid);
    const std::lock_guard<std::mutex> lock(s_lock);
    // try_emplace leaves an existing entry alone, so asking twice for the same 16 bytes gives the
    // same address. The lock covers only this search and insertion; readers need none, since the
    // values stay constant.
    return &s_uuids->try_emplace(value.ToBytes(), value).first->second;
}

// Two cases without names differ. For ids {3, 5}, server index 0 gives an empty list, while
// kNoServer gives two nulls, because NamesOf finds no names but the ids are still walked.
void CRowFiles::GetKeywordValues(const unsigned short& serverIndex, std::vector<const ADpMT<std::wstring>*>& out,
                                 const std::vector<unsigned short>& keywordIds)
{
    out.clear();
    if (serverIndex == 0)
        return;
    const KezAD::IServerDataNames* names = NamesOf(serverIndex);
    out.reserve(keywordIds.size());
    for (unsigned short id : keywordIds)
        out.push_back(names ? names->GetpKeywordName(serverIndex, id) : nullptr);
}

namespace {

// Texts that differ only in case count as equal for sorting. The multiset still keeps both of
// them.
struct SLessNoCase
{
    bool operator()(const std::wstring& a, const std::wstring& b) const { return kez::utils::CompareNoCase(a, b) < 0; }
};

// A multiset keeps equal texts in the order they were inserted.
using CSortedTexts = std::multiset<std::wstring, SLessNoCase>;

void JoinTexts(const CSortedTexts& texts, std::wstring& out)
{
    out.clear();
    // A flag is needed because out is still empty after an empty first text: "" and "x" have to
    // give ";x", which a test for an empty out would turn into "x".
    bool first = true;
    for (const std::wstring& text : texts) {
        if (!first)
            out += L';';
        out += text;
        first = false;
    }
}

} // namespace

void CRowFiles::GetKeywordsText(const unsigned short& serverIndex, const std::vector<unsigned short>& keywordIds,
                                std::wstring* text)
{
    if (!text)
        return;
    // Cleared before the early return, so the caller gets an empty text and not an old one when
    // there is no server or no keyword.
    text->clear();
    if (serverIndex == 0 || keywordIds.empty())
        return;
    CSortedTexts texts;
    // Repeated ids stay repeated in the text. Names come out sorted without regard to case, so
    // "b", "A" and "c" give "A;b;c".
    for (unsigned short id : keywordIds)
        texts.insert(KezAD::GetKeywordName(serverIndex, id));
    JoinTexts(texts, *text);
}

void CRowFiles::GetKeywordsText(const std::vector<CVKeyword>& keywords, std::wstring* text)
{
    if (!text)
        return;
    text->clear();
    CSortedTexts texts;
    // Walking backwards reverses names that differ only in case, since equal texts keep their
    // insertion order: "Red", "red" gives "red;Red". Other names are sorted the same either way.
    for (auto it = keywords.rbegin(); it != keywords.rend(); ++it)
        texts.insert(kez::utils::FromUtf8(it->GetName()));
    JoinTexts(texts, *text);
}

// ---- Clipboard stream ----

namespace {

// What the stream carries for a column, fixed per column id so that a reader can skip
// or read an entry without knowing the writer's holders. Columns not listed (the
// cached-name references and the path) carry no value.
enum class EPayload
{
    eNone,
    eUShort,
    eUInt,
    eTime,
    eUUID,
    eSizeAndType,
    eTextWithUShort,
    eText,
    eCRC64,
    eOFChecksum,
};

// Writer and reader both rely on this table, and the stream itself names no type. Changing the
// payload of an id makes streams written with the old mapping unreadable from that entry on.
EPayload PayloadOf(unsigned int columnId)
{
    switch (columnId) {
    case CRowFiles::eColUUID:
    case CRowFiles::eColFolderUUID:
        return EPayload::eUUID;
    case CRowFiles::eColName:
        return EPayload::eTextWithUShort;
    case CRowFiles::eColType:
    case CRowFiles::eColModifiedBy:
    case CRowFiles::eColOwner:
    case CRowFiles::eColCheckedOutBy:
    case CRowFiles::eColLockedBy:
    case CRowFiles::eColAccessRights:
        return EPayload::eUShort;
    case CRowFiles::eColSizeAndType:
        return EPayload::eSizeAndType;
    case CRowFiles::eColDateModified:
    case CRowFiles::eColDateCreated:
    case CRowFiles::eColExpirationDate:
        return EPayload::eTime;
    case CRowFiles::eColKeywordCount:
    case CRowFiles::eColFolderLinks:
    case CRowFiles::eColFileLinks:
    case CRowFiles::eColReferences:
        return EPayload::eUInt;
    case CRowFiles::eColChecksum:
        return EPayload::eCRC64;
    case CRowFiles::eColOriginalFileChecksum:
        return EPayload::eOFChecksum;
    case CRowFiles::eColTypeNameText:
    case CRowFiles::eColOwnerNameText:
        return EPayload::eText;
    // An id that ends here is written as id and flag alone, so the reader can pass over it without
    // knowing the column.
    default:
        return EPayload::eNone;
    }
}

// Confirms that a holder matches its column's payload before WritePayload casts it. A new payload
// needs a case here as well as in WritePayload, AddNullColumnOf and ReadColumn.
bool HoldsPayloadType(const KezAD::ADBase& holder, EPayload payload)
{
    switch (payload) {
    case EPayload::eUShort:
        return KezAD::ADHoldsValueType<unsigned short>(holder);
    case EPayload::eUInt:
        return KezAD::ADHoldsValueType<unsigned int>(holder);
    case EPayload::eTime:
        return KezAD::ADHoldsValueType<CTimeVQZA>(holder);
    case EPayload::eUUID:
        return KezAD::ADHoldsValueType<CUUID>(holder);
    case EPayload::eSizeAndType:
        return KezAD::ADHoldsValueType<SSizeAndType>(holder);
    case EPayload::eTextWithUShort:
        return KezAD::ADHoldsValueType<CTextWithUShort>(holder);
    case EPayload::eText:
        return KezAD::ADHoldsValueType<std::wstring>(holder);
    case EPayload::eCRC64:
        return KezAD::ADHoldsValueType<CCRC64>(holder);
    case EPayload::eOFChecksum:
        return KezAD::ADHoldsValueType<CVOFChecksum>(holder);
    case EPayload::eNone:
        break;
    }
    return false;
}

// The cast is unchecked and the pointer is dereferenced, so the holder must be a non-null one of
// type T. Serialize establishes both before it calls WritePayload.
template <class T> const T& ValueOf(const KezAD::ADBase& holder)
{
    return *static_cast<const AD<T>&>(holder).Get();
}

// Gives the text form used for the two checksum types; ReadStreamed turns it back into a value.
std::wstring StreamText(const KezAD::ADBase& holder)
{
    std::wostringstream stream;
    KezAD::WriteValue(&holder, stream);
    return stream.str();
}

// holder holds a value of the payload's type.
// text is a buffer the caller reuses between entries.
void WritePayload(CArchive& ar, const KezAD::ADBase& holder, EPayload payload, std::wstring& text)
{
    // Each case must write the same fields, in the same order and width, as ReadColumn reads for
    // that payload. One differing field would shift every later entry.
    switch (payload) {
    case EPayload::eUShort:
        ar << static_cast<WORD>(ValueOf<unsigned short>(holder));
        break;
    case EPayload::eUInt:
        ar << static_cast<DWORD>(ValueOf<unsigned int>(holder));
        break;
    case EPayload::eTime:
        ar << static_cast<unsigned long long>(ValueOf<CTimeVQZA>(holder).GetTime());
        break;
    case EPayload::eUUID:
    case EPayload::eText:
        // Both go out as plain text. UUIDs are read back by ReadUUID, which parses the characters
        // itself.
        ar << KezAD::GetText(&holder, text);
        break;
    case EPayload::eSizeAndType: {
        const SSizeAndType& value = ValueOf<SSizeAndType>(holder);
        ar << static_cast<unsigned long long>(value.m_ui64Size) << static_cast<WORD>(value.m_usTypeId);
        break;
    }
    case EPayload::eTextWithUShort: {
        const CTextWithUShort& value = ValueOf<CTextWithUShort>(holder);
        ar << value.GetText() << static_cast<WORD>(value.GetUShort());
        break;
    }
    case EPayload::eCRC64:
    case EPayload::eOFChecksum:
        ar << StreamText(holder);
        break;
    case EPayload::eNone:
        break;
    }
}

// The holder may come back without a value, which is why callers pass it to AddReadHolder and not
// to AddRead.
template <class T> AD<T> ReadStreamed(const std::wstring& text)
{
    AD<T> holder;
    std::wistringstream stream(text);
    KezAD::ReadValue(&holder, stream);
    return holder;
}

void SkipBytes(CArchive& ar, std::size_t count)
{
    std::uint8_t scratch[256];
    while (count > 0) {
        // Reads in pieces no larger than the buffer, so 600 bytes take steps of 256, 256 and 88.
        const std::size_t step = std::min(count, sizeof scratch);
        ar.Read(scratch, static_cast<UINT>(step));
        count -= step;
    }
}

// A UUID's text, in either text form, read straight from the stream: only a short ASCII
// text parses, so any other text is skipped and gives the null UUID.
CUUID ReadUUID(CArchive& ar)
{
    int charSize = 1;
    // Also sets charSize, the bytes per character, so the length counts characters and must be
    // multiplied to get bytes.
    const std::uint64_t length = AfxReadStringLength(ar, charSize);
    const auto bytes = static_cast<std::size_t>(length) * static_cast<unsigned>(charSize);
    // This check bounds the two fixed buffers below. The text is still consumed, so that the next
    // entry starts at the right place.
    if (length > CUUID::maxTextLength) {
        SkipBytes(ar, bytes);
        return CUUID();
    }
    std::uint8_t raw[2 * CUUID::maxTextLength];
    // The whole text is read before any character is judged, so the early return in the loop
    // leaves the archive just behind the entry.
    ar.Read(raw, static_cast<UINT>(bytes));
    char ascii[CUUID::maxTextLength + 1];
    for (std::size_t i = 0; i < length; ++i) {
        // Two-byte characters are stored low byte first: 0x41, 0x00 gives 0x41, the letter A.
        const unsigned unit = charSize == 2 ? raw[2 * i] | raw[2 * i + 1] << 8 : raw[i];
        // A zero would end the text early for the parser, and a unit from 0x80 up would not fit
        // the ASCII buffer unchanged.
        if (unit == 0 || unit >= 0x80)
            return CUUID();
        ascii[i] = static_cast<char>(unit);
    }
    ascii[length] = '\0';
    return CUUID(ascii);
}

// Adds the column read; a repeated id keeps its first value, the later one is read and
// dropped.
template <class T> void AddRead(CRowFiles& row, unsigned int id, T&& value)
{
    row.AddColumn(id, std::forward<T>(value));
}
// A checksum text that yielded no value becomes a null column of its type, so the column is still
// present in the row.
template <class T> void AddReadHolder(CRowFiles& row, unsigned int id, const AD<T>& holder)
{
    if (const T* value = holder.Get())
        row.AddColumn(id, *value);
    else
        row.AddNullColumn<T>(id);
}

// The void result lets the cases of AddNullColumnOf return the call directly.
template <class T> void AddNull(CRowFiles& row, unsigned int id)
{
    row.AddNullColumn<T>(id);
}

// A null column still gets the type that belongs to its id, so a null read from the stream leaves
// a typed, empty column in place.
void AddNullColumnOf(CRowFiles& row, unsigned int id, EPayload payload)
{
    switch (payload) {
    case EPayload::eUShort:
        return AddNull<unsigned short>(row, id);
    case EPayload::eUInt:
        return AddNull<unsigned int>(row, id);
    case EPayload::eTime:
        return AddNull<CTimeVQZA>(row, id);
    case EPayload::eUUID:
        return AddNull<CUUID>(row, id);
    case EPayload::eSizeAndType:
        return AddNull<SSizeAndType>(row, id);
    case EPayload::eTextWithUShort:
        return AddNull<CTextWithUShort>(row, id);
    case EPayload::eText:
        return AddNull<std::wstring>(row, id);
    case EPayload::eCRC64:
        return AddNull<CCRC64>(row, id);
    case EPayload::eOFChecksum:
        return AddNull<CVOFChecksum>(row, id);
    case EPayload::eNone:
        break;
    }
}

// Reads the entry's value straight into the row's own memory.
void ReadColumn(CArchive& ar, CRowFiles& row, unsigned int id, EPayload payload, std::wstring& text)
{
    // Takes from the archive what WritePayload wrote for the same payload. The value is read even
    // when the row already has the id, since skipping it would misplace the following entries.
    switch (payload) {
    case EPayload::eUShort: {
        WORD value = 0;
        ar >> value;
        return AddRead(row, id, static_cast<unsigned short>(value));
    }
    case EPayload::eUInt: {
        DWORD value = 0;
        ar >> value;
        return AddRead(row, id, static_cast<unsigned int>(value));
    }
    case EPayload::eTime: {
        unsigned long long value = 0;
        ar >> value;
        // The cast back to signed undoes the unsigned form in the stream, so a time of -1 is read
        // as -1 again.
        return AddRead(row, id, CTimeVQZA(static_cast<std::int64_t>(value)));
    }
    case EPayload::eUUID:
        return AddRead(row, id, ReadUUID(ar));
    case EPayload::eSizeAndType: {
        unsigned long long size = 0;
        WORD type = 0;
        ar >> size >> type;
        return AddRead(row, id, SSizeAndType{size, type});
    }
    case EPayload::eTextWithUShort: {
        WORD tag = 0;
        ar >> text >> tag;
        // The text is copied because the buffer is reused for later entries.
        return AddRead(row, id, CTextWithUShort(tag, std::wstring(text)));
    }
    case EPayload::eText:
        ar >> text;
        return AddRead(row, id, text);
    case EPayload::eCRC64:
        ar >> text;
        return AddReadHolder(row, id, ReadStreamed<CCRC64>(text));
    case EPayload::eOFChecksum:
        ar >> text;
        return AddReadHolder(row, id, ReadStreamed<CVOFChecksum>(text));
    case EPayload::eNone:
        break;
    }
}

// Flag stored behind each column id. For ids without a payload it only records whether the writer
// had a value, and the reader ignores it.
constexpr WORD kValue = 0;
constexpr WORD kNull = 1;

} // namespace

// A single row starts with an empty cache, so its server is looked up afresh. Passing one
// SStreamServers to the other overload for many rows saves repeated lookups.
void CRowFiles::Serialize(CArchive& ar)
{
    SStreamServers servers;
    Serialize(ar, servers);
}

// The layout is the server's display name, a column count, and for each column its id, a flag and
// perhaps a payload. A type column holding 5 takes 8 bytes: 4 for the id, 2 for the flag and 2 for
// the value. A null one takes 6.
void CRowFiles::Serialize(CArchive& ar, SStreamServers& servers)
{
    if (ar.IsStoring()) {
        // The stored flag marks the cache as filled. Without it, a first row whose index equals
        // the initial storedIndex would be written with a name that was not looked up.
        if (!servers.stored || servers.storedIndex != m_usServerIndex) {
            servers.storedName = KezAD::GetServerDisplayName(m_usServerIndex);
            servers.storedIndex = m_usServerIndex;
            servers.stored = true;
        }
        ar << servers.storedName;
        ar << static_cast<DWORD>(GetColumnCount());
        std::wstring text;
        for (std::size_t i = 0; i < GetColumnCount(); ++i) {
            const unsigned int id = GetColumnIdAt(i);
            const KezAD::ADBase* holder = GetValueAt(i);
            const EPayload payload = PayloadOf(id);
            // A column whose holder is not of its id's type goes as null: its value
            // would not read back, and the entries after it would be misread.
            const bool hasValue =
                holder && !holder->IsNull() && (payload == EPayload::eNone || HoldsPayloadType(*holder, payload));
            // Columns without a payload are written too, so the number of entries agrees with the
            // count above.
            ar << static_cast<DWORD>(id) << (hasValue ? kValue : kNull);
            if (hasValue && payload != EPayload::eNone)
                WritePayload(ar, *holder, payload, text);
        }
        return;
    }

    // Removes the columns but leaves m_usServerIndex as it is, which the test below depends on.
    RemoveAll();
    std::wstring& serverName = servers.readName;
    ar >> serverName;
    // A row that already belongs to a server keeps it; the name is read anyway to move past it.
    // Only a row with index 0 takes its server from the stream.
    if (m_usServerIndex == 0 && !serverName.empty()) {
        // Consecutive rows of one server reuse the last answer, and a different name triggers a
        // new lookup.
        if (!servers.found || servers.foundName != serverName) {
            servers.foundIndex = KezAD::GetServerIdByName(serverName);
            servers.foundName = serverName;
            servers.found = true;
        }
        m_usServerIndex = servers.foundIndex;
    }
    DWORD count = 0;
    ar >> count;
    std::wstring text;
    for (DWORD i = 0; i < count; ++i) {
        DWORD id = 0;
        WORD flag = 0;
        ar >> id >> flag;
        const EPayload payload = PayloadOf(id);
        // Nothing follows the flag for these ids, so the loop can go on at once. Cached names and
        // the path are therefore absent after loading, and a caller that needs the names has to
        // set them again.
        if (payload == EPayload::eNone)
            continue;
        // Any flag other than kNull is treated as a value, so a payload is then expected in the
        // archive.
        if (flag == kNull)
            AddNullColumnOf(*this, id, payload);
        else
            ReadColumn(ar, *this, id, payload, text);
    }
}
