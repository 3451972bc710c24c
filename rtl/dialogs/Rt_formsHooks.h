// What the dialog framework plugs into the class library when a library
// starts: dynamic help for hints, the library's hint window, the look the
// host prefers, the forms settings key, the report of application errors
// to the host, centring of common dialogs, the host's dialog font for
// inserted controls, the old encoding of system colours, the translation of
// the texts forms are built with, the fonts of the host's locale, the report
// of failing automation-style methods, and the clearing of the host's error
// at the end of every handled exception.
#pragma once

#include <cstdint>
#include <exception>

#include "WinStrings.h"

class TComponent;
class TPersistent;
struct TExceptionRecord;

// Installs the hooks once (later calls do nothing). The library's start-up
// calls it when the library is loaded; also window ghosting is turned off
// for the process then. Inside the form designer of the development
// environment nothing is redirected.
void InitFrameworkHooks();
void DoneFrameworkHooks();
bool FrameworkHooksInstalled();

// The host's translation manager was active when the hooks were installed.
bool TranslationManagerActive();
// How many forms and frames are being built (translated) now.
int32_t FrameworkLoadDepth();

// The texts, fonts and panels of a component that was just built, as
// reading its stored design would leave them: each form or frame opens its
// section with the translation manager (its class name without the first
// letter), every named component makes its name the current section, the
// non-empty texts pass through TranslateStoredString, each named component's
// hint through TranslateHint; panels do not show their parent's background;
// when the outermost one is done, ApplyLocaleFontsOnLoad. The hooks run it
// for every form and every frame made on its own.
void TranslateComponentTree(TComponent* component);
// A text property of instance as built: with localized dialogs, its
// translation in the current section under property + "." + the text in
// single quotes (embedded quotes doubled), when the manager has one;
// without, a "Caption" with a translation becomes the instance's hint. root
// is the component being built (nullptr: the text is answered as it is).
AnsiString TranslateStoredString(TComponent* root, TPersistent* instance, const AnsiString& property,
                                 const AnsiString& value);
// With a manager and a translation of name + "." + value in quotes in the
// current section: Hint := the translation and ShowHint := true.
void TranslateHint(TPersistent* instance, const AnsiString& name, const AnsiString& value);
// The current translation section ("" between components).
const AnsiString& CurrentTranslationSection();

// With an active translation manager, the host's system-locale language
// setting on and no dialog font of the host: UpdateFontsTree.
void ApplyLocaleFontsOnLoad(TComponent* component);
// Every font of the component and of what it owns goes to the host's font
// updater; a font the host rewrote takes a handle made from its answer.
void UpdateFontsTree(TComponent* component);

// Called by this library's end-of-catch routine when a handler ends
// normally (an exception that leaves a handler by being thrown again is not
// handled); nullptr for none. While the hooks are installed it clears the
// host's error information.
using TExceptionHandledHook = void (*)() noexcept;
extern TExceptionHandledHook ExceptionHandledHook;

// The text of a hardware exception code ("Access Violation", or
// "Error (" + eight upper-case hexadecimal digits + ")").
AnsiString HardwareExceptionName(uint32_t code);
// Tells the host about an exception of an automation-style method: the
// language exception's message and its raise address; for a system fault,
// the message of the platform's exception object for it with the fault's
// address, or, without one, the code's name.
void ReportExceptionToHost(const TExceptionRecord& record);
// The application's exception event: errors of the platform's own classes
// go to the host's error handling, every other one to an error message.
void ReportApplicationException(const std::exception& exception);
// A colour of the older system-colour encoding (0x80000000 to 0x80FFFFFF)
// as the current one (0xFF000000 plus its low 24 bits).
int32_t ConvertOldSystemColor(int32_t color);
