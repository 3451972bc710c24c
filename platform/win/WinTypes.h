// The integer and handle types of the platform calls.
#pragma once

#include <cstdint>

using DWORD = uint32_t;
using LONG = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using BOOL = int32_t;
using HANDLE = void*;

constexpr DWORD INFINITE = 0xFFFFFFFF;

// The platform's error codes that these calls answer.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NO_MORE_FILES = 18;
constexpr LONG ERROR_FILE_EXISTS = 80;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_KEY_DELETED = 1018;
