#pragma once

#include <mutex>
#include <string>

namespace kez::win {

// A system library opened on its first use rather than at the program's start: a client
// library that only some of the program's jobs need (a database's, a driver manager's)
// costs its loading, and that of everything it pulls in, only to the job that calls it.
class CSharedLibrary
{
public:
    // soname: the name the dynamic loader looks up ("libpq.so.5").
    explicit CSharedLibrary(std::string soname);
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // Opens the library once; false with the loader's message when it cannot be opened.
    bool Load(std::string& message);
    // The address of an entry of the library, opening it first. A library or entry missing is
    // a fault of the installation that no caller can go on from: it ends the program with the
    // loader's message (callers check Load before their first call).
    void* Entry(const char* name);

    const std::string& Name() const { return m_soname; }

private:
    std::string m_soname;
    std::once_flag m_once;
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace kez::win

// Forwards a call of the library's entry `name` (declared by the library's own header, with
// the calling function's parameters) through `library`, the entry looked up once.
#define KEZ_SHARED_LIBRARY_ENTRY(library, name)                                                                        \
    static const auto entry = reinterpret_cast<decltype(&::name)>((library).Entry(#name))
