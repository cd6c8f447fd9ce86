#pragma once

// Registry paths of the program and the installed components, and one-value access to
// the local machine's keys through a temporary CRegistryUtilityLM.

#include <string>

// "SOFTWARE\talmo\kez|db\manager": the root of the program's own settings.
std::wstring GetRegistryRootKeyPath();

// found (may be null) tells whether the key opened and the value was read.
std::wstring GetLocalMachineString(const std::wstring& subKey, const std::wstring& valueName,
                                   const std::wstring& defaultValue, bool* found, bool reportErrors,
                                   bool reportOpenErrors);
bool GetLocalMachineBool(const std::wstring& subKey, const std::wstring& valueName, bool defaultValue, bool* found,
                         bool reportErrors, bool reportOpenErrors);
bool SetLocalMachineString(const std::wstring& subKey, const std::wstring& valueName, const std::wstring& value,
                           bool reportErrors, bool reportOpenErrors);
bool SetLocalMachineBool(const std::wstring& subKey, const std::wstring& valueName, bool value, bool reportErrors,
                         bool reportOpenErrors);

// A folder of the file system in its stored form: every '\' becomes '/' and the text ends
// in exactly one '/'; true when it changed. An empty text stays empty.
bool MakeSlashTerminated(std::wstring& path);

// The installed components' folders and start flags. Path getters give the stored path
// ended in one '/' (written back in that form when it was not) or the default as given,
// and return whether the value was found; path setters store the value in that form.
bool GetDeployAgentPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                        bool reportOpenErrors);
bool GetManagerPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                    bool reportOpenErrors);
bool SetManagerPath(const std::wstring& path, bool reportErrors, bool reportOpenErrors);
bool GetNamingServicePath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                          bool reportOpenErrors);
bool SetNamingServicePath(const std::wstring& path, bool reportErrors, bool reportOpenErrors);
bool GetNamingServiceAutoStart(bool defaultValue, bool* found, bool reportErrors, bool reportOpenErrors);
bool SetNamingServiceAutoStart(bool value, bool reportErrors, bool reportOpenErrors);
bool GetNamingService2Path(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                           bool reportOpenErrors);
bool SetNamingService2Path(const std::wstring& path, bool reportErrors, bool reportOpenErrors);
bool GetServerPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                   bool reportOpenErrors);
bool SetServerPath(const std::wstring& path, bool reportErrors, bool reportOpenErrors);
bool GetServerDataPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                       bool reportOpenErrors);
bool SetServerDataPath(const std::wstring& path, bool reportErrors, bool reportOpenErrors);
bool GetServerAutoStart(bool defaultValue, bool* found, bool reportErrors, bool reportOpenErrors);
bool SetServerAutoStart(bool value, bool reportErrors, bool reportOpenErrors);
bool GetServer2Path(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                    bool reportOpenErrors);
bool SetServer2Path(const std::wstring& path, bool reportErrors, bool reportOpenErrors);
bool GetServer2DataPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                        bool reportOpenErrors);
