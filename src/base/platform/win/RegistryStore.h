#pragma once

// One thread's connection to one registry file, and the tree operations on key ids that
// the Reg... calls are made of. Keys are rows keys(id, parent, name, name_fold, name_upper)
// with the root as id 0 (no row); values are rows vals(key, name, name_fold, type, data, seq).
// name_fold is the case fold of the name (kez::win::CaseFold), which lookups compare;
// name_upper its upper-case form, in whose byte order subkeys enumerate (the platform's
// order); values enumerate in seq order. Ids are never reused, so a handle to a deleted key
// never reaches a newer key of the same name. A file of the older schema, whose name_fold
// held the upper-case form, gets its folds recomputed when it is opened for writing.

#include "base/platform/win/Registry.h"
#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kez::win {

// A value in its stored form: UTF-8 text for REG_SZ and REG_EXPAND_SZ, each string of a
// REG_MULTI_SZ in UTF-8 followed by a NUL byte, the exact bytes for every other type.
using RegistryValue = RegistryTree::Value;

class RegistryStore
{
public:
    static constexpr std::int64_t kRootId = 0;

    // The calling thread's connection to file, opened (and the file created) on first
    // use; null when the file can be neither opened for writing nor read, and status
    // (when given) then says why: ERROR_BADDB for a damaged file (something other than a
    // file, or no database of ours), which is never written and is reported once per
    // process; ERROR_ACCESS_DENIED otherwise.
    static std::shared_ptr<RegistryStore> ForThread(const std::filesystem::path& file, DWORD* status = nullptr);
    static void CloseThreadConnections();
    static void SetWriteFaultHook(RegistryWriteFaultHook hook);
    static void SetLogHook(RegistryLogHook hook);

    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    bool IsWritable() const { return m_writable; }
    const std::filesystem::path& File() const { return m_file; }

    // 0, or ERROR_KEY_DELETED when the key is gone.
    DWORD CheckKey(std::int64_t id);
    DWORD FindKey(std::int64_t base, std::wstring_view path, std::int64_t& id);
    // Creates the missing keys along path in one write; created tells whether the last
    // one is new.
    DWORD CreateKey(std::int64_t base, std::wstring_view path, std::int64_t& id, bool& created);
    // The key path names below base, which must have no subkeys.
    DWORD DeleteKey(std::int64_t base, std::wstring_view path);
    // The key path names below base with its subtree; with keepKey the key itself stays
    // and loses only its values and subkeys.
    DWORD DeleteTree(std::int64_t base, std::wstring_view path, bool keepKey);
    DWORD EnumKey(std::int64_t id, DWORD index, std::wstring& name);
    DWORD SubKeyInfo(std::int64_t id, DWORD& count, DWORD& maxNameLength);

    DWORD GetValue(std::int64_t id, std::wstring_view name, RegistryValue& value);
    DWORD SetValue(std::int64_t id, std::wstring_view name, DWORD type, const std::string& data);
    DWORD DeleteValue(std::int64_t id, std::wstring_view name);
    DWORD EnumValue(std::int64_t id, DWORD index, RegistryValue& value);
    DWORD ListValues(std::int64_t id, std::vector<RegistryValue>& values);
    // The key's values and subkeys with everything below them; tree's name is left as it is.
    DWORD ReadTree(std::int64_t id, RegistryTree& tree);

    // Scoped transactions: the outermost holds the file's write lock until it ends; inner
    // ones are savepoints. Every write of this connection in between joins the innermost.
    // A write that fails in the store marks it, and its commit then rolls it back and
    // answers that code.
    DWORD BeginTransaction();
    DWORD CommitTransaction();
    void RollbackTransaction();
    int TransactionDepth() const { return static_cast<int>(m_scopeFaults.size()); }
    // The first store failure inside the innermost scoped transaction; ERROR_SUCCESS for
    // none, or outside one.
    DWORD InnermostFault() const { return m_scopeFaults.empty() ? ERROR_SUCCESS : m_scopeFaults.back(); }

    // Scoped read snapshots: from the outermost one's start to its end every read of this
    // connection sees the file as it was at that start. Inside a scoped transaction a
    // snapshot reads that transaction's tree and adds nothing. While a snapshot of its
    // own is open, the connection's writes and transactions fail with ERROR_CANTWRITE.
    DWORD BeginSnapshot();
    void EndSnapshot();
    bool InUse() const { return !m_scopeFaults.empty() || m_snapshotDepth > 0; }

private:
    class Statement;

    RegistryStore(std::filesystem::path file, sqlite3* db, bool writable);
    static std::shared_ptr<RegistryStore> Open(const std::filesystem::path& file, DWORD& status);

    template <class Body> DWORD Write(Body&& body);
    DWORD Execute(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    DWORD Fault(int sqliteCode);

    DWORD FindChild(std::int64_t parent, std::wstring_view name, std::int64_t& id);
    DWORD HasChildren(std::int64_t id, bool& has);
    // Forgets the looked-up keys when another connection changed the file since the last
    // look; run before each path walk, inside the write transaction of a write.
    void CheckKeyCache();
    void ForgetKeys();
    // The start of a path walk: the cache checked, then the base key, which must exist.
    DWORD CheckWalkBase(std::int64_t base);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    bool m_writable = false;
    std::vector<std::pair<const char*, sqlite3_stmt*>> m_statements;
    // Keys this connection looked up or made: a parent's child by the name as asked for,
    // and keys known to exist. Valid while the file's data version (its changes by other
    // connections) stays the same and nothing of this connection is deleted or rolled back.
    struct ChildName
    {
        std::int64_t parent;
        std::wstring name;
        bool operator==(const ChildName&) const = default;
    };
    struct ChildNameHash
    {
        std::size_t operator()(const ChildName& key) const noexcept;
    };
    std::unordered_map<ChildName, std::int64_t, ChildNameHash> m_children;
    std::unordered_set<std::int64_t> m_liveKeys;
    std::int64_t m_dataVersion = -1;
    // The first store failure of the write in progress.
    DWORD m_fault = 0;
    // One entry per open scoped transaction: the first store failure inside it.
    std::vector<DWORD> m_scopeFaults;
    int m_snapshotDepth = 0;
    // The outermost snapshot began a read transaction (it was not inside a scoped one).
    bool m_snapshotTransaction = false;
};

// Text forms of the store (kez::win::WideToUtf8 and Utf8ToWide). Surrogate pairs are joined;
// unpaired surrogates, values past U+10FFFF and each maximal ill-formed part of UTF-8
// become U+FFFD.
std::string RegistryWideToUtf8(std::wstring_view text);
std::wstring RegistryUtf8ToWide(std::string_view text);

} // namespace kez::win
