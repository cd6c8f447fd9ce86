#pragma once

#include <functional>
#include <map>
#include <string>

// Moves the settings of older versions into the current user's key, once per profile: the
// entries of the profile file "KezDbManager.INI" and a fixed list of local-machine values.
// The marker "AreSettingsTransferedFromINIAndLMForV400" in "\internals" keeps it from
// running twice. Nothing is shown; the start goes on in every case.
namespace kez::shell {

// Target subkey (relative to a prefix key) → value name → text, both ordered ordinally.
using TransferTable = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

// Called with the reason when the profile file is malformed (nothing of it is then taken).
using TransferReport = std::function<void(const std::wstring&)>;

inline constexpr wchar_t kSettingsProfileFile[] = L"KezDbManager.INI";

void TransferSettingsIfNeeded(const TransferReport& report = {},
                              const std::wstring& profileFile = kSettingsProfileFile);
// The two halves, in this order; only TransferSettingsIfNeeded calls them at start-up.
void TransferSettingsFromINI(const TransferReport& report = {}, const std::wstring& profileFile = kSettingsProfileFile);
void TransferSettingsFromLM();

// What the profile file gives, without writing it (the sections, in file order).
bool BuildTransferTableFromINI(const std::wstring& profileFile, TransferTable& table, std::wstring* reason);
// Writes each text as a string value of the current user's prefix + subkey.
void WriteTransferTable(const TransferTable& table, const std::wstring& prefix);

} // namespace kez::shell
