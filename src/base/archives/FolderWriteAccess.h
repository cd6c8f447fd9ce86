#pragma once

// Whether a folder can take new archive files.

#include <string>

// The probe file that a thorough check creates in the folder and removes again.
inline constexpr const wchar_t* kFolderWriteProbeName = L"\u00A7KezFile\u00A7WriteTest\u00A7Temp$orary$Name.kwt";

// Reasons of CanWriteToFolder.
enum EFolderWriteReason : int
{
    eFolderWritable = 0,
    eFolderNotValid = 1,
    eFolderMissing = 2,
    eFolderNotWritable = 3,
};

// True when folder can be written. Without probe only the permission is asked; with probe
// a file is created in the folder and removed. reason, when given, gets an
// EFolderWriteReason.
bool CanWriteToFolder(const std::wstring& folder, bool probe, int* reason = nullptr);
