// The runtime's exception classes and text, number and file routines.
//
// Results are those of the original runtime, because report and file texts
// depend on them.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "ComBase.h"
#include "WinFiles.h"
#include "WinStrings.h"

// ---------------------------------------------------------------------------
// Exceptions
//
// Every exception of the system derives from Exception. Constructing one calls
// this module's raise hook (RaiseExceptionProc), as raising does in the
// original runtime; the exception-reporting unit installs a hook there that
// copies the message into the thread's error information.

constexpr uint32_t cLanguageException = 0x0EEDFADE;

// code, flags, argument count, arguments (args[0] is the Exception object).
using TRaiseExceptionProc = void (*)(uint32_t code, uint32_t flags, uint32_t argCount, const void* const* args);

// The hook of this module (each library has its own copy of this runtime).
extern TRaiseExceptionProc RaiseExceptionProc;

class Exception : public std::exception {
public:
    explicit Exception(AnsiString message);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override = default;

    const AnsiString& Message() const { return message_; }
    void SetMessage(AnsiString m) { message_ = std::move(m); }
    const char* what() const noexcept override { return message_.c_str(); }
    // The class name as the original reports it ("Exception", "EOleException").
    virtual const char* ClassName() const { return "Exception"; }
    // Where the exception was made (the code that raised it).
    void* RaiseAddress() const { return raiseAddress_; }

private:
    AnsiString message_;
    void* raiseAddress_ = nullptr;
};

#define QUORIN_EXCEPTION_CLASS(Name, Parent)                                  \
    class Name : public Parent {                                              \
    public:                                                                   \
        using Parent::Parent;                                                 \
        const char* ClassName() const override { return #Name; }              \
    }

QUORIN_EXCEPTION_CLASS(EAbort, Exception);
QUORIN_EXCEPTION_CLASS(EConvertError, Exception);
QUORIN_EXCEPTION_CLASS(EInOutError, Exception);
QUORIN_EXCEPTION_CLASS(EListError, Exception);
QUORIN_EXCEPTION_CLASS(EStringListError, Exception);
QUORIN_EXCEPTION_CLASS(EStreamError, Exception);
QUORIN_EXCEPTION_CLASS(EFCreateError, EStreamError);
QUORIN_EXCEPTION_CLASS(EFOpenError, EStreamError);
QUORIN_EXCEPTION_CLASS(EReadError, EStreamError);
QUORIN_EXCEPTION_CLASS(EWriteError, EStreamError);
QUORIN_EXCEPTION_CLASS(EIntfCastError, Exception);
QUORIN_EXCEPTION_CLASS(EInvalidCast, Exception);
QUORIN_EXCEPTION_CLASS(EAbstractError, Exception);
QUORIN_EXCEPTION_CLASS(EAssertionFailed, Exception);
QUORIN_EXCEPTION_CLASS(EHeapException, Exception);
QUORIN_EXCEPTION_CLASS(EOutOfMemory, EHeapException);
QUORIN_EXCEPTION_CLASS(ERegistryException, Exception);
QUORIN_EXCEPTION_CLASS(EInvalidOperation, Exception);
QUORIN_EXCEPTION_CLASS(EResNotFound, Exception);
// The application's exception report tells these apart from the others.
QUORIN_EXCEPTION_CLASS(EExternal, Exception);
QUORIN_EXCEPTION_CLASS(EOSError, Exception);
QUORIN_EXCEPTION_CLASS(EThread, Exception);
QUORIN_EXCEPTION_CLASS(EOleError, Exception);
QUORIN_EXCEPTION_CLASS(EOleSysError, EOleError);

class EOleException : public EOleSysError {
public:
    EOleException(AnsiString message, HRESULT code) : EOleSysError(std::move(message)), code_(code) {}
    const char* ClassName() const override { return "EOleException"; }
    HRESULT ErrorCode() const { return code_; }

private:
    HRESULT code_;
};

// Raises EAbort with the message "Operation aborted" (the original's Abort).
[[noreturn]] void Abort();

// Takes the thread's error information (clearing it): the reason a failing
// call left, empty when it left none.
AnsiString TakeErrorInfoText();

// Runs f; an exception becomes E_UNEXPECTED (0x8000FFFF), success 0. Every
// interface method and exported function of the system goes through this, so
// that nothing is thrown across a library boundary.
//
// Before it answers the failure, SafeCall hands what it caught to the
// handler of failing automation-style methods (HandleSafeCallException).

// A fault of the processor or the system (access violation, division by
// zero, ...) as it reaches an exception handler: its code and the address of
// the faulting instruction, without an exception object of the language.
struct TSystemException {
    uint32_t Code = 0;
    void* Address = nullptr;
};

// What the handler of failing automation-style methods is given: the
// system's own exceptions (and those of the standard library) come with
// code cLanguageException, their object and the raise address; a system
// fault with its code and address and no object.
struct TExceptionRecord {
    uint32_t Code = 0;
    const std::exception* Object = nullptr;
    void* Address = nullptr;
};

// The platform's mapping of a system fault to an exception object of the
// language (the caller frees it); nullptr, or a mapping that answers
// nullptr: the fault has no object. None by default.
using TExceptObjProc = Exception* (*)(uint32_t code, void* address);
inline constinit TExceptObjProc ExceptObjProc = nullptr;

// Called by SafeCall, inside its handler, with the exception it caught (the
// dialog framework reports it to the host). One per module, nullptr for none.
// (Header-only, like SafeCall: libraries that use nothing else of this
// runtime have it too.)
using TSafeCallExceptionHook = void (*)(const TExceptionRecord& record);
inline constinit TSafeCallExceptionHook SafeCallExceptionHook = nullptr;
// Inside a catch block: describes the exception being handled and gives it
// to SafeCallExceptionHook. Never throws.
inline void HandleSafeCallException() noexcept {
    if (!SafeCallExceptionHook || !std::current_exception()) return;
    TExceptionRecord record;
    try {
        throw;
    } catch (const Exception& e) {
        record = {cLanguageException, &e, e.RaiseAddress()};
    } catch (const std::exception& e) {
        record = {cLanguageException, &e, nullptr};
    } catch (const TSystemException& fault) {
        record = {fault.Code, nullptr, fault.Address};
    } catch (...) {
    }
    try {
        // The caller's handler still holds the exception: its object lives.
        SafeCallExceptionHook(record);
    } catch (...) {
        // Reporting never turns one failure into another.
    }
}

template <class F>
HRESULT SafeCall(F&& f) noexcept {
    try {
        f();
        return S_OK;
    } catch (...) {
        HandleSafeCallException();
        return E_UNEXPECTED;
    }
}

// Where a call stands in the source (both compilers fill the defaults at
// the caller; the standard type needs a builtin that not every compiler has).
struct TSourcePlace {
    const char* file;
    unsigned line_;
    static constexpr TSourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line};
    }
    constexpr const char* file_name() const { return file; }
    constexpr unsigned line() const { return line_; }
};

// Raises EAssertionFailed with "<message> (<file>, line <n>)" when the
// condition is false ("Assertion failed" when no message is given).
void Assert(bool condition, std::string_view message = {}, TSourcePlace where = TSourcePlace::current());

// QueryInterface in one call: true and out set when obj answers T.
template <class T, class U>
bool Supports(U* obj, ComPtr<T>& out) {
    out = nullptr;
    if (!obj) return false;
    return SUCCEEDED(obj->QueryInterface(T::IID, out.put_void())) && out;
}
template <class T, class U>
bool Supports(const ComPtr<U>& obj, ComPtr<T>& out) { return Supports<T>(obj.get(), out); }
template <class T, class U>
bool Supports(U* obj) { ComPtr<T> t; return Supports<T>(obj, t); }

// ---------------------------------------------------------------------------
// Number and text formats
//
// The decimal point is always "."; the other settings are this module's own
// and may be changed by the module.

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    AnsiString CurrencyString = "$";
    uint8_t CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    uint8_t NegCurrFormat = 0;   // 0 "($1)", 1 "-$1", ... as the platform numbers them
    uint8_t CurrencyDecimals = 2;
    AnsiString ShortDateFormat = "dd/mm/yyyy";
    AnsiString LongDateFormat = "dd mmmm yyyy";
    AnsiString ShortTimeFormat = "hh:nn";
    AnsiString LongTimeFormat = "hh:nn:ss";
    AnsiString TimeAMString = "AM";
    AnsiString TimePMString = "PM";
    AnsiString ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    AnsiString LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
    AnsiString ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    AnsiString LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};
extern TFormatSettings FormatSettings;

// ---------------------------------------------------------------------------
// Integers

AnsiString IntToStr(int64_t value);
// Upper-case hexadecimal, at least digits long. A negative 32-bit value shows
// its 32-bit pattern, a negative 64-bit one its 64-bit pattern.
AnsiString IntToHex(int value, int digits);
AnsiString IntToHex(unsigned value, int digits);
AnsiString IntToHex(long value, int digits);
AnsiString IntToHex(unsigned long value, int digits);
AnsiString IntToHex(long long value, int digits);
AnsiString IntToHex(unsigned long long value, int digits);

// The runtime's integer reading: leading blanks, a sign, decimal digits or
// hexadecimal after "$", "x" or "0x"; nothing may follow. A 32-bit value
// (hexadecimal up to FFFFFFFF, read as its bit pattern).
// StrToInt raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(const AnsiString& s);
int32_t StrToIntDef(const AnsiString& s, int32_t def);
bool TryStrToInt(const AnsiString& s, int32_t& value);
int64_t StrToInt64(const AnsiString& s);
int64_t StrToInt64Def(const AnsiString& s, int64_t def);
bool TryStrToInt64(const AnsiString& s, int64_t& value);
// The runtime's Val: code is 0 on success, else the 1-based position of the
// first character that could not be read (the value is then 0).
void Val(const AnsiString& s, int32_t& value, int& code);
void Val(const AnsiString& s, long double& value, int& code);
void Val(const AnsiString& s, double& value, int& code);

// ---------------------------------------------------------------------------
// Floating point

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// A value as decimal digits: value = 0.Digits * 10^Exponent. Digits holds no
// trailing zeros and is empty for zero. Exponent is 0x7FFF for NaN and
// 0x7FFE for an infinity.
struct TFloatRec {
    int Exponent = 0;
    bool Negative = false;
    AnsiString Digits;
};
// Rounds to at most precision significant digits and at most decimals
// digits after the decimal point, halves away from zero.
TFloatRec FloatToDecimal(long double value, int precision, int decimals);

// 15 significant digits, no trailing zeros, "." as the decimal point,
// scientific form ("1E20", "1.5E-5") when the value has more than 15 digits
// before the point or is below 0.0001; "NAN", "INF", "-INF".
AnsiString FloatToStr(long double value);
AnsiString FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
// Format strings of the runtime: "0" and "#" digit places, "." and ","
// (thousands), "E+"/"E-" exponents, quoted text, up to three sections
// (positive;negative;zero).
AnsiString FormatFloat(const AnsiString& format, long double value);
// "." decimal point, optional exponent, blanks around; EConvertError
// "'<text>' is not a valid floating point value".
long double StrToFloat(const AnsiString& s);
long double StrToFloatDef(const AnsiString& s, long double def);
bool TryStrToFloat(const AnsiString& s, long double& value);
bool TryStrToFloat(const AnsiString& s, double& value);

// Halves to even, as the processor rounds.
int64_t Round(long double value);
int64_t Trunc(long double value);
long double Frac(long double value);
long double Int(long double value);

// ---------------------------------------------------------------------------
// Format

// One argument of Format (the original's "array of const" element).
class TVarRec {
public:
    enum Kind { vtInteger, vtInt64, vtExtended, vtString, vtChar, vtBoolean, vtPointer };
    TVarRec(int v) : kind_(vtInteger), i_(v) {}
    TVarRec(unsigned v) : kind_(vtInt64), i_(v) {}
    TVarRec(long v) : kind_(vtInt64), i_(v) {}
    TVarRec(unsigned long v) : kind_(vtInt64), i_(static_cast<int64_t>(v)) {}
    TVarRec(long long v) : kind_(vtInt64), i_(v) {}
    TVarRec(unsigned long long v) : kind_(vtInt64), i_(static_cast<int64_t>(v)) {}
    TVarRec(short v) : kind_(vtInteger), i_(v) {}
    TVarRec(unsigned short v) : kind_(vtInteger), i_(v) {}
    TVarRec(signed char v) : kind_(vtInteger), i_(v) {}
    TVarRec(unsigned char v) : kind_(vtInteger), i_(v) {}
    TVarRec(char v) : kind_(vtChar), s_(1, v) {}
    TVarRec(bool v) : kind_(vtBoolean), i_(v) {}
    TVarRec(float v) : kind_(vtExtended), f_(v) {}
    TVarRec(double v) : kind_(vtExtended), f_(v) {}
    TVarRec(long double v) : kind_(vtExtended), f_(v) {}
    TVarRec(const char* v) : kind_(vtString), s_(v ? v : "") {}
    TVarRec(const AnsiString& v) : kind_(vtString), s_(v) {}
    TVarRec(std::string_view v) : kind_(vtString), s_(v) {}
    TVarRec(const ShortString& v) : kind_(vtString), s_(v.str()) {}
    TVarRec(const WideString& v) : kind_(vtString), s_(WideToAnsiString(v)) {}
    TVarRec(const void* v) : kind_(vtPointer), i_(static_cast<int64_t>(reinterpret_cast<uintptr_t>(v))) {}
    TVarRec(std::nullptr_t) : kind_(vtPointer), i_(0) {}

    Kind kind() const { return kind_; }
    int64_t integer() const { return i_; }
    long double extended() const { return f_; }
    const AnsiString& string() const { return s_; }

private:
    Kind kind_;
    int64_t i_ = 0;
    long double f_ = 0;
    AnsiString s_;
};

// The runtime's Format: %[index:][-][width][.precision]type with the types
// d u x e f g n m p s (either case), "*" for width or precision from the
// arguments, "%%" for "%". EConvertError "Format '<format>' invalid or
// incompatible with argument" / "No argument for format '<format>'".
AnsiString Format(std::string_view format, std::initializer_list<TVarRec> args);
AnsiString FormatArgs(std::string_view format, const TVarRec* args, size_t count);
template <class... A>
AnsiString Format(std::string_view format, const A&... args) {
    const TVarRec list[] = {TVarRec(args)..., TVarRec(0)};
    return FormatArgs(format, list, sizeof...(A));
}

// ---------------------------------------------------------------------------
// Text
//
// Positions in the runtime's routines (Pos, PosEx, Copy, LastDelimiter) are
// 1-based with 0 for "not found", as in the original code that calls them.

// Remove bytes <= ' ' at either end.
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
// ASCII letters only.
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
// Letters of Windows-1252 too.
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
char UpCase(char c);
// Ordinal comparisons: the difference of the first differing bytes (ASCII
// letters upper-cased for CompareText), else of the lengths.
int CompareStr(const AnsiString& a, const AnsiString& b);
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
// The user locale's word order, as sorted lists use it: punctuation before
// digits before letters, accents and then case (lower first) deciding only
// between otherwise equal texts; hyphens and apostrophes count last.
// Answers <0, 0 or >0.
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
bool AnsiSameStr(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);

int Pos(std::string_view sub, std::string_view s);
int PosEx(std::string_view sub, std::string_view s, int offset = 1);
int AnsiPos(std::string_view sub, std::string_view s);
// Up to count characters from the 1-based index (index below 1 counts as 1).
AnsiString Copy(const AnsiString& s, int index, int count);
int LastDelimiter(std::string_view delimiters, std::string_view s);
bool IsDelimiter(std::string_view delimiters, std::string_view s, int index);
AnsiString StringOfChar(char c, int count);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags);

AnsiString QuotedStr(const AnsiString& s);
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);
// The text between quote and the next single quote character, doubled quotes
// read as one; pos (0-based) moves past the closing quote. Empty when s[pos]
// is not quote. An unterminated text runs to the end.
AnsiString AnsiExtractQuotedStr(const AnsiString& s, size_t& pos, char quote);
// s without its quotes; s itself when it does not start with quote or the
// quoted text is empty.
AnsiString AnsiDequotedStr(const AnsiString& s, char quote);

// ---------------------------------------------------------------------------
// File names ("/" separated; no drives)

constexpr char PathDelim = '/';
constexpr char PathSep = ':';

AnsiString IncludeTrailingPathDelimiter(const AnsiString& s);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& s);
// "a/b/c.txt": path "a/b/", dir "a/b", name "c.txt", ext ".txt".
AnsiString ExtractFilePath(const AnsiString& fileName);
AnsiString ExtractFileDir(const AnsiString& fileName);
AnsiString ExtractFileName(const AnsiString& fileName);
AnsiString ExtractFileExt(const AnsiString& fileName);
AnsiString ExtractFileDrive(const AnsiString& fileName);  // always empty here
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
// An absolute path with "." and ".." resolved (no links followed).
AnsiString ExpandFileName(const AnsiString& fileName);
// destName relative to the folder of baseName ("a/b/" or a file in it).
AnsiString ExtractRelativePath(const AnsiString& baseName, const AnsiString& destName);
// File names are compared as the file system does: exactly.
bool SameFileName(const AnsiString& a, const AnsiString& b);
int AnsiCompareFileName(const AnsiString& a, const AnsiString& b);

bool CreateDir(const AnsiString& dir);
bool RemoveDir(const AnsiString& dir);
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);

// File attributes.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;
// -1 when the file does not exist. Names beginning with "." are hidden.
int FileGetAttr(const AnsiString& fileName);

using TDateTime = double;

// The file's time as a packed local date and time (-1 when missing).
int32_t FileAge(const AnsiString& fileName);
bool FileAge(const AnsiString& fileName, TDateTime& dateTime);
TDateTime FileDateToDateTime(int32_t fileDate);
int32_t DateTimeToFileDate(TDateTime dateTime);

struct TSearchRec {
    int32_t Time = 0;  // packed local date and time
    int64_t Size = 0;
    int Attr = 0;
    AnsiString Name;
    int ExcludeAttr = 0;
    std::shared_ptr<void> FindHandle;
};
// Lists the entries of the folder of path whose names match its last part
// ("*" any run, "?" one character, compared without case; "*.*" all).
// Answers 0, or ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND /
// ERROR_NO_MORE_FILES. Folders come only with faDirectory, hidden entries
// only with faHidden; "." and ".." are listed with faDirectory.
int FindFirst(const AnsiString& path, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
// The pattern test FindFirst uses.
bool MatchesFileMask(const AnsiString& name, const AnsiString& mask);

// ---------------------------------------------------------------------------
// Dates and times: days since 1899-12-30, the time as the fraction.

TDateTime Now();
TDateTime Date();
TDateTime Time();
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time);
// EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);
bool IsLeapYear(int year);
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime dateTime);
// The runtime's patterns: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy
// h hh n nn s ss z zzz t tt am/pm a/p ampm / : and quoted text; "m" right
// after an hour means minutes.
AnsiString FormatDateTime(const AnsiString& format, TDateTime dateTime);
// Short date and long time; the time is left out when it is midnight.
AnsiString DateTimeToStr(TDateTime dateTime);
AnsiString DateToStr(TDateTime date);
AnsiString TimeToStr(TDateTime time);
