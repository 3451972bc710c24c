// The shell's file information: the icon the shell shows for a file. Icons
// are our own: a page with a folded corner and a band whose colour is drawn
// from the file's extension, so that one extension always gets one icon and
// one index.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "WinGdi.h"
#include "WinTypes.h"

constexpr UINT SHGFI_SMALLICON = 0x0001;
constexpr UINT SHGFI_SYSICONINDEX = 0x4000;
constexpr UINT SHGFI_ICON = 0x0100;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x0010;

struct SHFILEINFO {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    char szDisplayName[260];
    char szTypeName[80];
};

// Without SHGFI_USEFILEATTRIBUTES the file must exist (else 0). With
// SHGFI_ICON, hIcon is a new icon (16 x 16 with SHGFI_SMALLICON, else
// 32 x 32) that the caller destroys; iIcon is the extension's index among the
// icons handed out. Answers 1 on success.
QUORIN_API uintptr_t SHGetFileInfo(const char* path, DWORD attributes, SHFILEINFO* info, UINT size, UINT flags);
