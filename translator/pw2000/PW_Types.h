// The reading primitives of the Plexwrighter importer: the text reader that
// holds a whole text circuit, the binary reader over a library file held in
// memory, the field tokenizer, the text writer, and the small routines the
// readers and builders share (invalid markers, character classes, SPICE
// letters, colour codes, device groups).
//
// Every reader step answers a one-byte code, 0 for success; what a message
// needs beside the code is left in ErrorDetailText and ErrorDetailNumber.
// These two are plug-in wide: one import runs at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WinStrings.h"

// ---------------------------------------------------------------------------
// Markers and error details.

constexpr char cEndOfDataChar = '\x02';
constexpr int32_t cInvalidInteger = INT32_MIN;
// The smallest positive double: a number that could not be read.
extern const double cInvalidFloat;

extern AnsiString ErrorDetailText;
extern int32_t ErrorDetailNumber;

// The end-of-data line ReadLine answers when no line is left.
AnsiString EndOfDataLine();

// ---------------------------------------------------------------------------
// Readers.

// File codes kept with a reader.
constexpr uint8_t cFileCodeCircuit = 1;
constexpr uint8_t cFileCodeDeviceLib = 2;
constexpr uint8_t cFileCodeUserLib = 3;

class TFileReader {
public:
    TFileReader(const AnsiString& fileName, uint8_t fileCode) : FileName(fileName), FileCode(fileCode) {}
    virtual ~TFileReader() = default;
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    virtual bool Open() = 0;
    virtual uint8_t ReadBlock(void* buffer, int64_t count, uint8_t errorCode) = 0;

    AnsiString FileName;  // replaced by the place where the file was found
    bool Loaded = false;
    uint8_t FileCode;
};

struct TFourIntegers {
    int32_t Values[4] = {0, 0, 0, 0};
};

class TTextFileReader : public TFileReader {
public:
    TTextFileReader(const AnsiString& fileName, uint8_t fileCode);

    bool Open() override;
    uint8_t ReadBlock(void*, int64_t, uint8_t) override { return 0; }
    // Takes a text already read (the model files are read once per import).
    void LoadText(const AnsiString& text);

    void Reset();
    bool Reopen();
    void Rewind();
    // Trimmed; blank lines are passed over; EndOfDataLine() when none is left.
    void ReadLine(AnsiString& line);
    void ReadWord(AnsiString& word);
    // A count, then that many characters that may span lines (CR LF counts
    // as one and is kept as LF); 134 when fewer came.
    uint8_t ReadCountedText(AnsiString& text);
    // One line of exactly four integers; 56 (with 4 in ErrorDetailNumber) else.
    uint8_t ReadFourIntegers(TFourIntegers& values);
    void SkipLineBreaks();
    void SkipBlanks();
    void SkipLines(int32_t count);
    bool AtEnd() const;
    // The 1-based position where the 0-based line starts, 0 outside.
    int32_t GetLineStart(int32_t lineIndex) const;
    void BackLines(int32_t count);

    int32_t Position = 1;
    AnsiString Text;
    int32_t LineCount = 0;
    int32_t Size = 0;
    char Separator = ' ';
    int32_t LineNumber = 0;
    int32_t CountedLength = 0;
    int32_t SkippedBreaks = 0;
    std::vector<int32_t> LineStarts;

private:
    char At(int32_t position) const;
    void SkipChars(const char* set);
};

class TBinaryFileReader : public TFileReader {
public:
    TBinaryFileReader(const AnsiString& fileName, uint8_t fileCode) : TFileReader(fileName, fileCode) {}

    bool Open() override;
    // Reads up to count bytes; 0 when all came, else errorCode (the position
    // still moves over what was read). A null buffer skips.
    uint8_t ReadBlock(void* buffer, int64_t count, uint8_t errorCode) override;
    bool AtEnd() const { return StreamPosition >= StreamSize; }
    int64_t BytesLeft() const { return StreamSize > StreamPosition ? StreamSize - StreamPosition : 0; }
    // Moves to an absolute position (clamped to the data).
    void Seek(int64_t position);

    std::vector<uint8_t> Stream;
    int64_t StreamSize = 0;
    int64_t StreamPosition = 0;
};

// Splits one line at separator characters (no quoting) and converts fields
// by their 1-based number.
class TStringTokenizer {
public:
    TStringTokenizer(const AnsiString& text, const AnsiString& separators);

    void SetText(const AnsiString& text);
    void SetSeparators(const AnsiString& separators) { Separators = separators; }
    bool IsSeparator(char c) const;
    bool NextToken();
    bool MoveToField(int32_t index);
    void GetToken(AnsiString& token) const { token = Token; }
    int32_t TokenAsInteger() const;
    double TokenAsFloat() const;
    int32_t GetInteger(int32_t index, const AnsiString& text);
    double GetFloat(int32_t index, const AnsiString& text);
    void GetString(int32_t index, const AnsiString& text, AnsiString& value);

    AnsiString Text;
    AnsiString Token;
    int32_t Offset = 0;
    int32_t TextLength = 0;
    AnsiString Separators;
    int32_t FieldCount = 0;
    int32_t FieldIndex = 0;
};

// Stores a text as a file, through the save that respects document locks.
class TTextFileWriter {
public:
    TTextFileWriter(const AnsiString& fileName, const AnsiString& contents) : FileName(fileName), Contents(contents) {}
    bool Write();

    AnsiString FileName;
    AnsiString Contents;
};

// ---------------------------------------------------------------------------
// Small routines.

bool IsValidLine(const AnsiString& line);
// A decimal number with '.' whatever the process locale; cInvalidFloat else.
double TextToFloat(const AnsiString& text);
// A whole decimal integer; cInvalidInteger else.
int32_t TextToInteger(const AnsiString& text);
int32_t InRange(int32_t value, int32_t low, int32_t high, int32_t def);
void StripTrailingMark(AnsiString& text, char mark);
bool IsLowerLetter(char c);
bool IsUpperLetter(char c);
bool IsDigit(char c);
bool IsLetterOrDigit(char c);
bool IsLetter(char c);
bool IsBlank(char c);
AnsiString SpiceModelKindOfLetter(char letter, bool passives);
AnsiString QuoteSpiceName(const AnsiString& name);
// The 0x00BBGGRR colour of a Plexwrighter colour code; true when the code
// marks a filled shape.
bool ColourOfCode(int32_t code, int32_t& colour);
AnsiString ReplaceChars(const AnsiString& text, const AnsiString& chars, char replacement);
// Every occurrence of what replaced by with (nothing for an empty what).
AnsiString ReplaceAllText(const AnsiString& text, const AnsiString& what, const AnsiString& with);
// The parts between separators, empty parts kept.
std::vector<AnsiString> SplitAtChar(const AnsiString& text, char separator);
// The fields between any of the separators, empty fields dropped.
std::vector<AnsiString> SplitFields(const AnsiString& text, const char* separators);

// The standard device groups: 27 library names with their device names.
constexpr int32_t cDeviceGroupCount = 27;
extern const char* const cUserLibraryName;  // "PW_User_Library"
const char* DeviceGroupLibraryName(int32_t group);
// The group's library name when the upper-case name is one of its devices.
AnsiString FindDeviceGroup(int32_t group, const AnsiString& upperName);
// The library a device goes into: the first group listing it, else the user library.
AnsiString LibraryNameOfDevice(const AnsiString& deviceName);
