// What the dialog framework plugs into the class library when a library
// starts: dynamic help for hints, the library's hint window, the look the
// host prefers, the forms settings key, the report of application errors
// to the host, centring of common dialogs, the host's dialog font for
// inserted controls, and the old encoding of system colours.
#pragma once

#include <cstdint>
#include <exception>

#include "WinStrings.h"

// Installs the hooks once (later calls do nothing); the dialog bases call it
// on their first construction. Inside the form designer of the development
// environment nothing is redirected.
void InitFrameworkHooks();
void DoneFrameworkHooks();
bool FrameworkHooksInstalled();

// The text of a hardware exception code ("Access Violation", or
// "Error (" + eight upper-case hexadecimal digits + ")").
AnsiString HardwareExceptionName(uint32_t code);
// Tells the host about an exception of an automation-style method: the
// language exception's message when there is one, else the code's name.
void ReportExceptionToHost(uint32_t code, const std::exception* exception, void* address);
// The application's exception event: errors of the platform's own classes
// go to the host's error handling, every other one to an error message.
void ReportApplicationException(const std::exception& exception);
// A colour of the older system-colour encoding (0x80000000 to 0x80FFFFFF)
// as the current one (0xFF000000 plus its low 24 bits).
int32_t ConvertOldSystemColor(int32_t color);
