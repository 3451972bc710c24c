// Parameter strings: name=value pairs joined by "|".
//
// Every host process call, loader and validator export carries its arguments
// this way, and a process hands its results back by rewriting the caller's
// buffer with the updated pairs. Names are trimmed and compared without case
// (ASCII only); values are trimmed; the first pair of a name wins.
//
// Buffers: every routine that writes into a caller's buffer is told its size
// in bytes (terminator included). It never writes past it, and answers false
// when the text and its terminator do not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "WinStrings.h"

class TParameter {
public:
    // The value is stored trimmed of blanks and control characters; the name
    // as given (TParameterList::AddParameter trims it).
    TParameter(const AnsiString& name, const AnsiString& value);

    AnsiString Name;
    AnsiString Value;
};

// An ordered list of parameters that owns its items. Duplicate names are
// kept in order of addition; every lookup answers the first.
class TParameterList {
public:
    TParameterList();
    ~TParameterList();
    TParameterList(const TParameterList&) = delete;
    TParameterList& operator=(const TParameterList&) = delete;

    void Clear();
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TParameter* Items(int32_t index) const;  // nullptr outside the list

    // Appends (trimmed name, value); a name that trims to empty adds nothing.
    void AddParameter(const AnsiString& name, const AnsiString& value);
    void AddParameterPChar(const AnsiString& name, const char* value);
    TParameter* FindParameter(const AnsiString& name) const;

    // False and an empty value when absent.
    bool GetState_ParameterAsString(const AnsiString& name, AnsiString& value) const;
    // False when absent (flag untouched); else the flag is whether the value
    // is "True" in any case.
    bool GetState_ParameterAsBoolean(const AnsiString& name, bool& flag) const;
    // False when absent or not a whole integer; number written only on success.
    bool GetState_ParameterAsInteger(const AnsiString& name, int32_t& number) const;
    // Removes the first pair of that name; false when absent.
    bool RemoveParameter(const AnsiString& name);

    // Clear, then parse.
    void SetState_FromPChar(const char* text);
    void SetState_FromString(const AnsiString& text);

    // Writes the list as a parameter string into buffer[0 .. size-1], zero-
    // terminated. When it does not fit, answers false and leaves an empty
    // text in the buffer (when size > 0).
    bool GetState_ToPChar(char* buffer, size_t size) const;
    AnsiString GetState_ToString() const;

private:
    std::vector<std::unique_ptr<TParameter>> items_;
};

// The comparison of parameter names: control bytes at both ends ignored,
// a..z folded to A..Z, every other byte compared exactly.
bool SameParameterName(const AnsiString& a, const AnsiString& b);

// The value of the first pair of that name in a parameter string. Repeated
// queries on the same text parse it once (a process-wide cache, used on the
// user-interface thread only). An absent or empty text gives false.
bool GetParameterFromString(const char* text, const AnsiString& name, AnsiString& value);
// The same for short texts: a longer value is cut to 255 characters.
bool GetParameterFromShortString(const char* text, const ShortString& name, ShortString& value);

// Parses the zero-terminated text in buffer[0 .. size-1], replaces the value
// of the first pair of that name (trimmed) or appends the pair, and writes
// the list back into the same buffer in normalised form. When the new text
// and its terminator do not fit in size bytes, answers false and leaves the
// buffer untouched.
bool SetParameterInString(char* buffer, size_t size, const AnsiString& name, const AnsiString& value);

// Nested parameter strings inside a value: "[]" stands for "|" and "{}" for
// "=". Decode replaces every "[]" first, then every "{}". Encode is its
// inverse for texts that do not themselves hold "[]" or "{}".
AnsiString DecodeParameterEscapes(const AnsiString& text);
AnsiString EncodeParameterEscapes(const AnsiString& text);

// How often the shared cache of GetParameterFromString has parsed a text
// (for diagnostics).
uint32_t ParameterCacheParseCount();

// Unit start-up and shut-down: the shared cache lives from its first use
// until FinalizeParamUnit.
void InitParamUnit();
void FinalizeParamUnit();
