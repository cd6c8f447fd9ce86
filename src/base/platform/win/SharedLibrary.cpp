/*
 * Opens one dynamic library at most once per object and resolves its entries by name. Entry goes
 * through Load, so either may be called first, and from several threads.
 */
#include "base/platform/win/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kez::win {

CSharedLibrary::CSharedLibrary(std::string soname) : m_soname(std::move(soname)) {}

bool CSharedLibrary::Load(std::string& message)
{
    // A failed open also uses up the flag: later calls hand out the stored m_error again and do
    // not retry.
    std::call_once(m_once, [this] {
        m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* reason = dlerror();
            m_error = "the library " + m_soname + " cannot be loaded: " + (reason ? reason : "not found");
        }
    });
    if (!m_handle)
        message = m_error;
    return m_handle != nullptr;
}

void* CSharedLibrary::Entry(const char* name)
{
    std::string message;
    if (!Load(message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::abort();
    }
    void* entry = dlsym(m_handle, name);
    if (!entry) {
        std::fprintf(stderr, "the library %s has no entry %s\n", m_soname.c_str(), name);
        std::abort();
    }
    return entry;
}

} // namespace kez::win
