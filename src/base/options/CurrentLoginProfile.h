#pragma once

// The process-wide name of the current login profile (empty when none) and the flag
// that tells that the current profile was changed in the preferences since the last
// login run. Both may be read and written from any thread.

#include <string>

// Copies the current profile's name into name; true when it is not empty.
bool GetCurrentLoginProfileName(std::wstring& name);
void SetCurrentLoginProfileName(const std::wstring& name);

// Set by the login-profiles preferences page, cleared when a login run starts.
bool IsCurrentLoginProfileChanged();
void SetCurrentLoginProfileChanged(bool changed);
