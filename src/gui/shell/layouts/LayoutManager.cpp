/*
 * Keeps the named window layouts of the application: a cache of names and lock flags in memory,
 * backed by one registry key per layout and one value per instance for the current layout. The
 * host does the window work and saves or loads for whichever layout is current, so operations set
 * the current name before they ask it to save or load. Methods ending in NoLock expect the caller
 * to hold the cache guard. The current name is settled before the guard is taken, because its
 * fallback writes to the registry and calls the host. The access object at the end passes the
 * shell's requests to the registered manager.
 */
#include "gui/shell/layouts/LayoutManager.h"

#include "base/platform/win/Registry.h"
#include "base/platform/win/RegistryTransaction.h"
#include "base/platform/win/ScopedRegKey.h"
#include "base/platform/win/Text.h"
#include "base/utilities/KezDebug.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace kez::shell {

namespace {

constexpr int kShowHide = 0; // SW_HIDE
constexpr int kShowShow = 5; // SW_SHOW

std::wstring Fold(const std::wstring& text)
{
    return kez::win::CaseFold(text);
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    // The comparison is exact in letter case, unlike that of whole layout names. The length test
    // comes first so that the subtraction cannot wrap around.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// An open registry key with its string values, closed at the end of its scope.
class CKey : public kez::win::CScopedRegKey
{
public:
    // A REG_SZ value; nothing for a missing value or another type.
    bool ReadString(const wchar_t* name, std::wstring& value) const
    {
        // The first call asks for type and size, the second fetches the data. Both are checked for
        // type, since another process may replace the value in between.
        DWORD type = 0;
        DWORD size = 0;
        if (::RegQueryValueExW(Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
            return false;
        // The size comes from the store: a bounded buffer of whole characters.
        constexpr DWORD kMaxBytes = 64 * 1024;
        if (size > kMaxBytes)
            return false;
        // One extra element keeps room for a terminator. With two-byte characters, "true" stored
        // with its terminator has 10 bytes: the buffer gets 6 elements, and 10 bytes are offered
        // to the second call.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        if (::RegQueryValueExW(Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
                ERROR_SUCCESS ||
            type != REG_SZ)
            return false;
        const std::size_t chars = std::min<std::size_t>(bytes / sizeof(wchar_t), buffer.size() - 1);
        value.assign(buffer.data(), chars);
        // The stored size normally counts the terminator, so the 5 characters read for "true" are
        // cut back to 4 here. Text after an embedded null is dropped as well.
        if (const std::size_t end = value.find(L'\0'); end != std::wstring::npos)
            value.resize(end);
        return true;
    }
    bool WriteString(const wchar_t* name, const std::wstring& value) const
    {
        // The terminator is counted, as REG_SZ data requires.
        const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        return ::RegSetValueExW(Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
               ERROR_SUCCESS;
    }
};

// The key as stored; nothing for a missing key. False when it cannot be read.
bool ReadStoredKey(const std::wstring& path, std::optional<kez::win::RegistryTree>& stored)
{
    // The tree must exist before it can be filled. A missing key empties it again and still counts
    // as a successful read, so "no key" can be compared with a later state like any other content.
    stored.emplace();
    const LSTATUS status = kez::win::ReadRegistryTree(HKEY_CURRENT_USER, path.c_str(), *stored);
    if (status == static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND))
        stored.reset();
    return status == ERROR_SUCCESS || !stored;
}

// The registered manager is not owned here: replacing or clearing the pointer deletes nothing.
std::atomic<CVLayoutManager*> g_manager{nullptr};

} // namespace

// The cache lock. The lock itself is not re-entrant; a thread that already holds it (a
// host call made from inside an operation) goes on without taking it again rather than
// waiting for itself.
class CVLayoutManager::CCacheGuard
{
public:
    explicit CCacheGuard(CVLayoutManager& manager) : m_manager(manager)
    {
        // Reading the owner without the lock is enough: only this thread ever stores its own id,
        // so a match means it holds the lock already. Such an inner guard keeps m_held false and
        // leaves the lock to the outer one.
        if (m_manager.m_lockOwner.load() == std::this_thread::get_id())
            return;
        m_manager.m_lock.Enter();
        m_manager.m_lockOwner.store(std::this_thread::get_id());
        m_held = true;
    }
    ~CCacheGuard() { Leave(); }
    CCacheGuard(const CCacheGuard&) = delete;
    CCacheGuard& operator=(const CCacheGuard&) = delete;
    void Leave()
    {
        if (!m_held)
            return;
        // The owner is cleared while the lock is still held; done afterwards, it could wipe out
        // the id of the next thread to enter. Clearing m_held makes a second call, such as the one
        // from the destructor, do nothing.
        m_held = false;
        m_manager.m_lockOwner.store(std::thread::id());
        m_manager.m_lock.Leave();
    }

private:
    CVLayoutManager& m_manager;
    bool m_held = false;
};

// ---- Names ----

bool CVLayoutManager::LayoutNameLess::Less(const std::wstring& a, const std::wstring& b)
{
    // Orders the clean layout first, "System-Default" second and the others by their folded names.
    // Names that differ only in letter case count as equal, so a set with this order holds one of
    // them. The early test for equality also keeps the order strict when both names are the same
    // system layout.
    const std::wstring fa = Fold(a);
    const std::wstring fb = Fold(b);
    if (fa == fb)
        return false;
    static const std::wstring clean = Fold(kCleanLayoutName);
    static const std::wstring standard = Fold(kDefaultLayoutName);
    if (fa == clean)
        return true;
    if (fb == clean)
        return false;
    if (fa == standard)
        return true;
    if (fb == standard)
        return false;
    return fa < fb;
}

bool CVLayoutManager::IsSameLayoutName(const std::wstring& a, const std::wstring& b)
{
    // Differing lengths settle the question without folding either name.
    return a.size() == b.size() && Fold(a) == Fold(b);
}

bool CVLayoutManager::IsValidNameForSave(const std::wstring& name, bool allowClean)
{
    if (name.empty())
        return false;
    // This covers reserved names alone; whether the text can serve as a registry key is left to
    // IsSafeLayoutName.
    return allowClean || !IsSameLayoutName(name, kCleanLayoutName);
}

bool CVLayoutManager::IsSafeLayoutName(const std::wstring& name, std::wstring* message)
{
    // Fills in the reason, if the caller wants one, and gives false, so each rule below is a
    // single return.
    auto refuse = [message](const wchar_t* text) {
        if (message)
            *message = text;
        return false;
    };
    if (name.empty())
        return refuse(L"Please enter a name for the layout.");
    if (name.size() > kMaxLayoutNameLength)
        return refuse(L"The layout name is too long.");
    // A backslash separates registry keys, so "A\B" would name a key below layout "A" instead of a
    // layout of its own.
    for (wchar_t c : name) {
        if (c == L'\\' || c == L'/')
            return refuse(L"A layout name must not contain '\\' or '/'.");
        if (c < 0x20 || c == 0x7F)
            return refuse(L"A layout name must not contain control characters.");
    }
    if (name == L"." || name == L"..")
        return refuse(L"A layout name must not be '.' or '..'.");
    if (name.front() == L' ' || name.back() == L' ')
        return refuse(L"A layout name must not begin or end with a blank.");
    // These endings are added for display and cut off again by GetLayoutNameFromDisplayName. A
    // layout really named "A (locked)" would be taken for "A".
    if (EndsWith(name, kLockedLayoutSuffix) || EndsWith(name, kAsLastSavedLayoutSuffix))
        return refuse(L"A layout name must not end in \" (locked)\" or \" (as last saved)\".");
    if (message)
        message->clear();
    return true;
}

std::wstring CVLayoutManager::GetLayoutSection(const std::wstring& name)
{
    // The path lacks the host's registry path, unlike GetLayoutsKeyPath; this shorter form is what
    // the host's CleanState is given.
    return std::wstring(kLayoutsKeyName) + L"\\" + name;
}

std::wstring CVLayoutManager::GetLayoutNameFromDisplayName(const std::wstring& text)
{
    // At most one ending is cut, as GetLayoutDisplayName adds at most one: "A (locked)" gives "A",
    // and a text without an ending comes back unchanged.
    for (const wchar_t* suffix : {kLockedLayoutSuffix, kAsLastSavedLayoutSuffix}) {
        const std::wstring end(suffix);
        if (EndsWith(text, end))
            return text.substr(0, text.size() - end.size());
    }
    return text;
}

// ---- Protection ----

bool CVLayoutManager::GetLayoutPermissions(const std::wstring& name, bool* lockMayChange, bool* mayBeRemoved,
                                           bool* mayBeInitialized)
{
    // An empty name is reported as a caller's error and leaves the output flags untouched, so
    // callers should set them beforehand.
    if (name.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    const bool clean = IsSameLayoutName(name, kCleanLayoutName);
    const bool standard = IsSameLayoutName(name, kDefaultLayoutName);
    // The clean layout allows none of the three changes. "System-Default" may be locked and
    // initialised but not removed, because the fallback in GetCurrentLayoutName relies on it. Null
    // pointers mark answers the caller does not need.
    if (lockMayChange)
        *lockMayChange = !clean;
    if (mayBeRemoved)
        *mayBeRemoved = !clean && !standard;
    if (mayBeInitialized)
        *mayBeInitialized = !clean;
    return true;
}

bool CVLayoutManager::CanToggleLayoutLock(const std::wstring& name)
{
    bool allowed = false;
    return GetLayoutPermissions(name, &allowed, nullptr, nullptr) && allowed;
}

bool CVLayoutManager::CanLayoutBeRemoved(const std::wstring& name)
{
    bool allowed = false;
    return GetLayoutPermissions(name, nullptr, &allowed, nullptr) && allowed;
}

bool CVLayoutManager::CanLayoutBeInitialized(const std::wstring& name)
{
    bool allowed = false;
    return GetLayoutPermissions(name, nullptr, nullptr, &allowed) && allowed;
}

// ---- Construction ----

CVLayoutManager::CVLayoutManager(std::uint64_t maxLayouts, ILayoutManagerHost& host)
    : m_host(host), m_maxLayouts(maxLayouts)
{
    CCacheGuard guard(*this);
    CKey layouts;
    if (!layouts.Open(GetLayoutsKeyPath(), KEY_READ))
        return;
    for (DWORD index = 0;; ++index) {
        // Key names are at most 255 characters.
        wchar_t name[256] = {};
        // The length is set anew for each key, because the call replaces the buffer's capacity
        // with the length of the name found.
        DWORD length = 256;
        const LSTATUS status = ::RegEnumKeyExW(layouts.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            continue;
        // Keys beyond the maximum stay in the registry but are not cached. LayoutExists can still
        // find them, FindLayout cannot.
        if (IsFullNoLock())
            break;
        const std::wstring layout(name, std::min<DWORD>(length, 255));
        // A key written by hand or by an older program may hold a name that cannot be a
        // layout's own key: it is left alone.
        if (!IsSafeLayoutName(layout))
            continue;
        // The clean layout counts as locked whatever its key says.
        const bool clean = IsSameLayoutName(layout, kCleanLayoutName);
        InsertNoLock(layout, clean || ReadIsLocked(layout));
    }
}

CVLayoutManager::~CVLayoutManager()
{
    // Unregisters this manager only if it is still the registered one; one that has taken its
    // place stays. The exchange needs a variable for the expected value, hence the copy of this.
    CVLayoutManager* self = this;
    g_manager.compare_exchange_strong(self, nullptr);
}

std::size_t CVLayoutManager::GetLayoutCount()
{
    CCacheGuard guard(*this);
    return m_layouts.size();
}

// ---- Registry ----

std::wstring CVLayoutManager::GetLayoutsKeyPath() const
{
    return m_host.GetAppRegistryPath() + L"\\" + kLayoutsKeyName;
}

std::wstring CVLayoutManager::GetCurrentLayoutValueName() const
{
    // The instance number is part of the value's name, so instances with different numbers can
    // each have their own current layout.
    return std::wstring(kCurrentLayoutValuePrefix) + m_host.GetInstanceNumber();
}

std::wstring CVLayoutManager::ReadCurrentLayoutValue()
{
    CKey layouts;
    std::wstring name;
    // A missing key, a missing value, a value of another type and an empty text all end in
    // "System-Default".
    if (!layouts.Open(GetLayoutsKeyPath(), KEY_READ) ||
        !layouts.ReadString(GetCurrentLayoutValueName().c_str(), name) || name.empty())
        return kDefaultLayoutName;
    return name;
}

bool CVLayoutManager::WriteCurrentLayoutValue(const std::wstring& name)
{
    CKey layouts;
    return layouts.Create(GetLayoutsKeyPath()) && layouts.WriteString(GetCurrentLayoutValueName().c_str(), name);
}

bool CVLayoutManager::LayoutExists(const std::wstring& name)
{
    // The registry is asked here, not the cache. The name check comes first because the name
    // becomes part of a key path.
    if (!IsSafeLayoutName(name))
        return false;
    CKey layout;
    return layout.Open(GetLayoutsKeyPath() + L"\\" + name, KEY_READ);
}

bool CVLayoutManager::ReadIsLocked(const std::wstring& name)
{
    if (!IsSafeLayoutName(name))
        return false;
    CKey layout;
    std::wstring value;
    if (!layout.Open(GetLayoutsKeyPath() + L"\\" + name, KEY_READ) || !layout.ReadString(kIsLockedValueName, value))
        return false;
    // "1", "true" and "yes" count as locked in any letter case. Other text or no value means
    // unlocked, so a layout without the flag can be saved over automatically.
    const std::wstring folded = Fold(value);
    return folded == L"1" || folded == L"true" || folded == L"yes";
}

bool CVLayoutManager::WriteIsLocked(const std::wstring& name, bool locked)
{
    if (!IsSafeLayoutName(name))
        return false;
    CKey layout;
    // Create is used so that the flag can also be written for a layout whose key is not there yet.
    return layout.Create(GetLayoutsKeyPath() + L"\\" + name) &&
           layout.WriteString(kIsLockedValueName, locked ? L"true" : L"false");
}

bool CVLayoutManager::CleanLayoutState(const std::wstring& name)
{
    // The section names the layout's own key and nothing above or beside it.
    if (!IsSafeLayoutName(name))
        return false;
    return m_host.CleanState(GetLayoutSection(name));
}

// ---- Cache ----

bool CVLayoutManager::FindLayoutNoLock(const std::wstring& name, SLayout* entry) const
{
    if (name.empty())
        return false;
    const auto it = m_layouts.find(name);
    if (it == m_layouts.end())
        return false;
    // The copy carries the name as cached, which may differ in letter case from the one asked for.
    // Callers use it to address the layout's key.
    if (entry)
        *entry = *it;
    return true;
}

bool CVLayoutManager::InsertNoLock(const std::wstring& name, bool locked)
{
    // An entry of the same name is kept unchanged and false comes back, so replacing one takes an
    // erase first. The maximum is not checked here but by the callers.
    return m_layouts.insert(SLayout{name, locked}).second;
}

bool CVLayoutManager::EraseNoLock(const std::wstring& name)
{
    const auto it = m_layouts.find(name);
    if (it == m_layouts.end())
        return false;
    m_layouts.erase(it);
    return true;
}

bool CVLayoutManager::IsFullNoLock() const
{
    return m_layouts.size() >= m_maxLayouts;
}

bool CVLayoutManager::FindLayout(const std::wstring& name, SLayout* entry)
{
    CCacheGuard guard(*this);
    return FindLayoutNoLock(name, entry);
}

bool CVLayoutManager::IsLayoutLockedNoLock(const std::wstring& name)
{
    // The cache is asked first and the registry last. The clean layout is answered in between,
    // since without a stored flag it would read as unlocked.
    const std::wstring layout = name.empty() ? GetCurrentLayoutName() : name;
    SLayout entry;
    if (FindLayoutNoLock(layout, &entry))
        return entry.locked;
    if (IsSameLayoutName(layout, kCleanLayoutName))
        return true;
    return ReadIsLocked(layout);
}

bool CVLayoutManager::IsLayoutLocked(const std::wstring& name)
{
    // The current name is settled first: its fallback must not run under the lock.
    const std::wstring layout = name.empty() ? GetCurrentLayoutName() : name;
    CCacheGuard guard(*this);
    return IsLayoutLockedNoLock(layout);
}

void CVLayoutManager::GetLayouts(LayoutSet& layouts, bool includeDefault, bool includeClean, bool includeCurrent)
{
    // The name is settled before the guard is taken. The result is a copy, so the caller can walk
    // through it without holding the lock.
    const std::wstring current = GetCurrentLayoutName();
    CCacheGuard guard(*this);
    layouts.clear();
    for (const SLayout& layout : m_layouts) {
        // The three filters work independently: when "System-Default" is current, turning off
        // either includeDefault or includeCurrent drops it.
        if (!includeDefault && IsSameLayoutName(layout.name, kDefaultLayoutName))
            continue;
        if (!includeClean && IsSameLayoutName(layout.name, kCleanLayoutName))
            continue;
        if (!includeCurrent && IsSameLayoutName(layout.name, current))
            continue;
        layouts.insert(layout);
    }
}

std::wstring CVLayoutManager::GetLayoutDisplayName(const SLayout& layout)
{
    // The lock ending wins, so a current layout that is locked shows " (locked)" alone.
    if (layout.locked)
        return layout.name + kLockedLayoutSuffix;
    if (IsCurrentLayout(layout.name))
        return layout.name + kAsLastSavedLayoutSuffix;
    return layout.name;
}

std::vector<std::wstring> CVLayoutManager::GetLayoutDisplayNames(bool includeDefault, bool includeClean,
                                                                 bool includeCurrent)
{
    LayoutSet layouts;
    GetLayouts(layouts, includeDefault, includeClean, includeCurrent);
    std::vector<std::wstring> names;
    names.reserve(layouts.size());
    for (const SLayout& layout : layouts)
        names.push_back(GetLayoutDisplayName(layout));
    return names;
}

// ---- Current layout ----

std::wstring CVLayoutManager::GetCurrentLayoutName()
{
    // The registry value is read once and then remembered. A value "Foo" without a key of that
    // name leads to "System-Default", which is written back and returned.
    if (!m_currentLayoutName.empty())
        return m_currentLayoutName;
    std::wstring name = ReadCurrentLayoutValue();
    // The system layouts keep their own spelling whatever the value's letter case.
    if (IsSameLayoutName(name, kCleanLayoutName))
        name = kCleanLayoutName;
    else if (IsSameLayoutName(name, kDefaultLayoutName))
        name = kDefaultLayoutName;
    // The name is set before the host is called below, so a call back into this method gets an
    // answer at once and does not start the fallback again.
    m_currentLayoutName = name;
    // A value that cannot name a layout's own key counts as a layout that is gone.
    const bool safe = IsSafeLayoutName(name);
    // The clean layout is accepted without a key of its own; other names need one.
    if (safe && (name == kCleanLayoutName || LayoutExists(name)))
        return m_currentLayoutName;
    if (name != kDefaultLayoutName) {
        SetCurrentLayoutName(kDefaultLayoutName);
        // When the value cannot be written the run still settles on "System-Default"
        // rather than asking again at every use.
        m_currentLayoutName = kDefaultLayoutName;
    }
    if (!LayoutExists(kDefaultLayoutName))
        m_host.CleanState(GetLayoutSection(kDefaultLayoutName));
    return m_currentLayoutName;
}

void CVLayoutManager::SetCurrentLayoutName(const std::wstring& name)
{
    // The comparison is exact, so another letter case of the current name is still written.
    // Nothing is returned: a caller that needs to know compares the current name afterwards.
    if (name.empty() || name == m_currentLayoutName || !IsSafeLayoutName(name))
        return;
    // The registry is written first, so the remembered name does not move on when the write fails.
    if (!WriteCurrentLayoutValue(name))
        return;
    m_currentLayoutName = name;
    // The host's save state follows the lock: on for an unlocked layout, off for a locked one.
    m_host.SetSaveState(!IsLayoutLockedNoLock(name));
}

bool CVLayoutManager::RewriteCurrentLayoutName()
{
    // Writes the value even if the name is unchanged, where SetCurrentLayoutName would return
    // early. This brings the registry back in line when it differs from the remembered name.
    return WriteCurrentLayoutValue(GetCurrentLayoutName());
}

bool CVLayoutManager::IsCurrentLayout(const std::wstring& name)
{
    return !name.empty() && IsSameLayoutName(name, GetCurrentLayoutName());
}

// ---- Operations ----

bool CVLayoutManager::LoadLayout(const std::wstring& name)
{
    const std::wstring current = GetCurrentLayoutName();
    {
        CCacheGuard guard(*this);
        // An unknown target ends the call before any window or value is touched.
        if (!FindLayoutNoLock(name, nullptr))
            return false;
        // The layout being left is added to the cache if there is room, so that it can be chosen
        // again later.
        if (!FindLayoutNoLock(current, nullptr) && !IsFullNoLock())
            InsertNoLock(current, IsLayoutLockedNoLock(current));
    }
    SLayout target;
    FindLayout(name, &target);
    // The outgoing windows are saved while their own layout is still current; after the switch
    // they would be written over the target. Loading the layout already in force skips both steps
    // and simply brings back its stored windows.
    if (!IsSameLayoutName(target.name, current)) {
        m_host.SaveWindowStates();
        SetCurrentLayoutName(target.name);
    }
    if (m_host.HasMainWindow()) {
        m_host.ShowMainWindow(kShowHide);
        m_host.LoadWindowStates();
    }
    RefreshLayoutDisplay(target.name, nullptr);
    m_host.ShowMainWindow(kShowShow);
    return true;
}

bool CVLayoutManager::SaveLayoutAs(const std::wstring& name, bool locked, bool allowClean)
{
    if (!IsValidNameForSave(name, allowClean) || !IsSafeLayoutName(name))
        return false;
    LayoutSet layouts;
    std::wstring current;
    // Cache, current name and save state are noted down because WriteLayoutAs changes them in
    // memory, where the registry transaction cannot undo them.
    const bool saveState = m_host.GetSaveState();
    {
        CCacheGuard guard(*this);
        layouts = m_layouts;
        current = m_currentLayoutName;
    }
    // The layout's old windows are cleaned and the new ones written as one transaction,
    // which is kept only when the layouts' tree it leaves differs from the stored one.
    kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
    const std::wstring path = GetLayoutsKeyPath();
    std::optional<kez::win::RegistryTree> before;
    const bool held = transaction.IsActive() && ReadStoredKey(path, before);
    if (!WriteLayoutAs(name, locked, allowClean))
        return false;
    if (!transaction.IsActive())
        return true;
    std::optional<kez::win::RegistryTree> after;
    // The trees are compared only if the earlier one was read and no write failed; otherwise the
    // outcome is committed. On a rollback the changes in memory stay, as they agree with what is
    // stored.
    if (held && !transaction.HasFailedWrite() && ReadStoredKey(path, after) && after == before) {
        transaction.Rollback();
        return true;
    }
    if (transaction.Commit() == ERROR_SUCCESS)
        return true;
    // The commit failed, so memory goes back to the state noted before the save.
    CCacheGuard guard(*this);
    m_layouts = std::move(layouts);
    m_currentLayoutName = std::move(current);
    m_host.SetSaveState(saveState);
    return false;
}

bool CVLayoutManager::WriteLayoutAs(const std::wstring& name, bool locked, bool allowClean)
{
    const std::wstring remembered = GetCurrentLayoutName();
    // Capturing means storing the present windows as the clean layout. It needs both the clean
    // name and the caller's permission, and unlike other saves it ends by going back to the former
    // layout.
    const bool capture = allowClean && IsSameLayoutName(name, kCleanLayoutName);
    std::wstring target = name;
    if (IsSameLayoutName(name, kDefaultLayoutName))
        target = kDefaultLayoutName;
    else if (capture)
        target = kCleanLayoutName;

    CCacheGuard guard(*this);
    const bool known = FindLayoutNoLock(target, nullptr);
    // A known target replaces its own entry, so it may be saved even into a full cache.
    if (!known && IsFullNoLock())
        return false;
    // The target becomes current first: when its value cannot be written, nothing of
    // the old layout is deleted and no state goes under the wrong layout. A new letter
    // case of the current name is written as well.
    const std::wstring previous = m_currentLayoutName;
    // Clearing the name keeps SetCurrentLayoutName from returning early when the target is already
    // current, so the value is written in that case too.
    if (IsSameLayoutName(target, m_currentLayoutName))
        m_currentLayoutName.clear();
    SetCurrentLayoutName(target);
    // A name other than the target shows that the value could not be written. The previous name is
    // put back and the old layout is still whole.
    if (m_currentLayoutName != target) {
        m_currentLayoutName = previous;
        return false;
    }
    if (known) {
        CleanLayoutState(target);
        // The old entry has to go, since inserting over it would keep its former lock flag and
        // spelling.
        EraseNoLock(target);
    }
    const bool lockedEntry = capture || locked;
    InsertNoLock(target, lockedEntry);
    // The flag is written after the cleaning, which works on the same key.
    WriteIsLocked(target, lockedEntry);
    // An explicit save stores the windows whatever the lock.
    m_host.SetSaveState(true);
    m_host.SaveWindowStates();
    if (!capture) {
        // The new layout stays current. For a locked one the save state is turned off again, so
        // that later window changes do not overwrite what was just saved.
        guard.Leave();
        if (locked)
            m_host.SetSaveState(false);
        return true;
    }
    // This holds when the remembered layout is the clean one itself: SetCurrentLayoutName then has
    // nothing to change and would not set the save state.
    m_host.SetSaveState(false);
    if (!FindLayoutNoLock(remembered, nullptr) && !IsFullNoLock())
        InsertNoLock(remembered, false);
    // "System-Default" can always be chosen, also before its windows were first saved.
    if (!FindLayoutNoLock(kDefaultLayoutName, nullptr) && !IsFullNoLock())
        InsertNoLock(kDefaultLayoutName, ReadIsLocked(kDefaultLayoutName));
    SetCurrentLayoutName(remembered);
    return true;
}

bool CVLayoutManager::SetLayoutLocked(const std::wstring& name, bool locked)
{
    // The registry comes first, so a failed write leaves cache and host as they were.
    if (name.empty() || !CanToggleLayoutLock(name) || !WriteIsLocked(name, locked))
        return false;
    // A layout not yet in the cache counts as changed, so the host is told its state as well.
    bool changed = true;
    {
        CCacheGuard guard(*this);
        const auto it = m_layouts.find(name);
        if (it != m_layouts.end()) {
            changed = it->locked != locked;
            // Elements of a set cannot be changed in place. The entry is copied before the erase,
            // which makes the iterator invalid.
            SLayout entry = *it;
            entry.locked = locked;
            m_layouts.erase(it);
            m_layouts.insert(entry);
        } else {
            // Inserted even into a full cache: the layout's key exists now.
            InsertNoLock(name, locked);
        }
    }
    // Only the current layout affects the running windows; for others the flag takes effect once
    // they become current.
    if (changed && IsCurrentLayout(name)) {
        m_host.SetSaveState(!locked);
        RefreshLayoutDisplay(name, nullptr);
    }
    return true;
}

bool CVLayoutManager::RemoveLayout(const std::wstring& name)
{
    if (name.empty() || !CanLayoutBeRemoved(name))
        return false;
    const bool current = IsCurrentLayout(name);
    {
        CCacheGuard guard(*this);
        SLayout entry;
        if (!FindLayoutNoLock(name, &entry))
            return false;
        // The cached spelling is used for the key, not the one passed in.
        CleanLayoutState(entry.name);
        EraseNoLock(entry.name);
    }
    if (current) {
        // The instance's value still names the removed layout: the fallback makes
        // "System-Default" current, and the windows show it.
        m_currentLayoutName.clear();
        const std::wstring fallback = GetCurrentLayoutName();
        {
            CCacheGuard guard(*this);
            // LoadLayout refuses names missing from the cache, so the fallback is added even if
            // the cache is full.
            if (!FindLayoutNoLock(fallback, nullptr))
                InsertNoLock(fallback, IsLayoutLockedNoLock(fallback));
        }
        // The fallback is already current, so LoadLayout does not save first. The removed layout's
        // windows are therefore not written into "System-Default".
        LoadLayout(fallback);
    }
    return true;
}

bool CVLayoutManager::InitializeLayouts(const std::vector<std::wstring>& names)
{
    if (names.empty())
        return true;
    const std::wstring remembered = GetCurrentLayoutName();
    const bool switched = !IsSameLayoutName(remembered, kCleanLayoutName);
    if (switched) {
        m_host.ShowMainWindow(kShowHide);
        // The name is set directly, without SetCurrentLayoutName, so the instance's registry value
        // and the save state stay as they are during this temporary switch. The clean windows
        // loaded next are what each selected layout receives.
        m_currentLayoutName = kCleanLayoutName;
        m_host.LoadWindowStates();
    }
    bool refused = false;
    {
        CCacheGuard guard(*this);
        // Initialising is an explicit save: the state is written whatever the lock of
        // the layout in force.
        const bool saveState = m_host.GetSaveState();
        m_host.SetSaveState(true);
        for (const std::wstring& name : names) {
            // A refused name does not stop the rest: for the clean layout and "A", "A" is
            // initialised and the result is still false.
            if (name.empty() || !CanLayoutBeInitialized(name) || !IsSafeLayoutName(name)) {
                refused = true;
                continue;
            }
            SLayout entry{name, false};
            const bool known = FindLayoutNoLock(name, &entry);
            // The lock flag is fetched before the cleaning and written back after it, so
            // initialising does not change whether a layout is locked.
            const bool locked = known ? entry.locked : ReadIsLocked(name);
            CleanLayoutState(entry.name);
            // SaveWindowStates below stores for the current layout, so the name moves on with each
            // round.
            m_currentLayoutName = entry.name;
            WriteIsLocked(entry.name, locked);
            m_host.SaveWindowStates();
            if (!known && !IsFullNoLock())
                InsertNoLock(entry.name, locked);
        }
        m_host.SetSaveState(saveState);
        // The former name has to be back before the windows are loaded, or the last initialised
        // layout would be shown. If the former layout was among the names, its new state appears.
        m_currentLayoutName = remembered;
        if (switched) {
            m_host.LoadWindowStates();
            m_host.ShowMainWindow(kShowShow);
        }
    }
    return !refused;
}

void CVLayoutManager::RefreshLayoutDisplay(const std::wstring& name, CWnd* frame)
{
    m_host.RebuildMainWindowTitle();
    // A null frame stands for the main window. The title is rebuilt in either case, but without
    // any window there is no toolbar to update.
    if (!frame && !m_host.HasMainWindow())
        return;
    m_host.SelectLayoutInToolbar(frame, name.empty() ? GetCurrentLayoutName() : name);
}

// ---- The application's manager ----

CVLayoutManager* SetLayoutManager(CVLayoutManager* manager)
{
    // The former manager is handed back, so a caller can put it back later.
    return g_manager.exchange(manager);
}

CVLayoutManager* GetLayoutManager()
{
    return g_manager.load();
}

namespace {

// The application's layouts as the shell reaches them; until the application made its
// manager, "System-Default" is the only layout and nothing is locked.
class CLayoutManagerAccessOfApp : public ILayoutManagerAccess
{
public:
    std::wstring GetCurrentLayoutName() const override
    {
        CVLayoutManager* manager = GetLayoutManager();
        return manager ? manager->GetCurrentLayoutName() : std::wstring(kDefaultLayoutName);
    }
    bool IsLayoutLocked(const std::wstring& name) const override
    {
        CVLayoutManager* manager = GetLayoutManager();
        return manager && manager->IsLayoutLocked(name);
    }
    bool SetCurrentLayout(const std::wstring& name, bool allowClean) override
    {
        CVLayoutManager* manager = GetLayoutManager();
        if (!manager)
            return name == kDefaultLayoutName;
        // This comes before the name check, so the clean layout is accepted without allowClean
        // when it is already current.
        if (manager->IsCurrentLayout(name))
            return manager->RewriteCurrentLayoutName();
        if (!CVLayoutManager::IsValidNameForSave(name, allowClean) || !manager->FindLayout(name))
            return false;
        // Only the name and the save state change here; no windows are loaded, unlike in
        // LoadLayout. The comparison afterwards reveals a failed write.
        manager->SetCurrentLayoutName(name);
        return manager->IsCurrentLayout(name);
    }
    bool ExistsLayout(const std::wstring& name) const override
    {
        CVLayoutManager* manager = GetLayoutManager();
        if (!manager)
            return name == kDefaultLayoutName;
        // The registry is asked as well, because a layout can have a key without being in the
        // cache, for instance beyond the maximum.
        return manager->FindLayout(name) || manager->LayoutExists(name);
    }
    bool SaveLayoutAs(const std::wstring& name, bool locked, bool allowClean) override
    {
        CVLayoutManager* manager = GetLayoutManager();
        return manager && manager->SaveLayoutAs(name, locked, allowClean);
    }
};

// The object has no state and looks up the manager on each call, so it can be installed before a
// manager exists and keeps working when the manager is replaced.
CLayoutManagerAccessOfApp g_accessOfApp;

} // namespace

void InstallLayoutManagerAccess()
{
    SetLayoutManagerAccess(&g_accessOfApp);
}

} // namespace kez::shell
