// The entry to the host's workspace library (projects and documents), its
// interfaces, and the string helpers the rest of the runtime shares.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ComBase.h"
#include "RT_ClientServerInterface.h"
#include "SysUtils.h"
#include "WinStrings.h"

// ---------------------------------------------------------------------------
// Workspace interfaces (served by the workspace library). Slots that no code
// of the system calls are left out.

// The host's message list, as the workspace hands it out.
struct IMessagesManager : IUnknown {
    static constexpr GUID IID{0x1E4F8A70, 0x3C2D, 0x4B91, {0x9A, 0x6E, 0x52, 0x0B, 0x7D, 0x11, 0xC4, 0x21}};
    // Adds one entry; activating it in the host runs process with parameters.
    virtual HRESULT AddMessage(const WideString& messageClass, const WideString& text, const WideString& source,
                               const WideString& document, const WideString& process,
                               const WideString& parameters, int32_t imageIndex, int32_t reserved1,
                               int32_t reserved2, int32_t reserved3) = 0;  // 3
};

struct IDMObject : IUnknown {
    static constexpr GUID IID{0xB0678561, 0xEB03, 0x488D, {0xAC, 0x60, 0x7E, 0xA1, 0xD5, 0x3A, 0x06, 0xA2}};
};

struct IProject : IDMObject {
    static constexpr GUID IID{0x546EC3DE, 0x1B49, 0x44BB, {0xB9, 0x01, 0x34, 0x48, 0x60, 0xCB, 0xEA, 0x13}};
    virtual HRESULT GetProjectFileName(WideString& fileName) = 0;
};

struct IDocument : IDMObject {
    static constexpr GUID IID{0x3AEB6DFE, 0x49E0, 0x4FD1, {0xA0, 0xDD, 0x2D, 0xAD, 0x0B, 0x83, 0x25, 0x26}};
};

struct IWorkspace : IDMObject {
    static constexpr GUID IID{0x77970BFD, 0x325E, 0x49CE, {0xBB, 0xFE, 0x2E, 0x23, 0x25, 0x68, 0xD6, 0x0A}};
    // The open project with that file path, nil when none is open.
    virtual HRESULT GetProjectByPath(const WideString& path, IProject*& project) = 0;                  // 49
    // Opens a project by file path.
    virtual HRESULT OpenProjectByPath(const WideString& path, int32_t mode, IProject*& project) = 0;   // 52
    // The path of a special document of the workspace, empty when it has none.
    virtual HRESULT GetSpecialDocumentPath(const WideString& name, WideString& path) = 0;             // 54
    virtual HRESULT GetMessagesManager(IMessagesManager*& manager) = 0;                                // 65
};

// The host's message service, reached through the workspace server.
struct IHearthMessageService : IUnknown {
    static constexpr GUID IID{0x6C3B9D20, 0x47E1, 0x4A8F, {0x8D, 0x22, 0x19, 0x5E, 0x0C, 0x7A, 0x44, 0x31}};
    virtual HRESULT IsActive(int32_t& active) = 0;                  // 3
    virtual HRESULT AddMessage(const WideString& text) = 0;         // 4
};

// The interface of the host's workspace server module ("Hearth").
struct IHearthServer : IUnknown {
    static constexpr GUID IID{0x96DE8840, 0xDBF6, 0x4CB3, {0xB8, 0x77, 0xCC, 0x95, 0x03, 0x30, 0xDA, 0x04}};
    virtual HRESULT GetMessageService(IHearthMessageService*& service) = 0;  // 4
};

// The workspace library's export.
// Hands out a counted reference to the workspace (leaves *workspace alone
// when there is none).
using TGetWorkspace = void (*)(IWorkspace** workspace);

// The workspace of the already loaded "Hearth.DLL" (never loaded from here).
// Answers 0 with a nil workspace while the library or its export is missing,
// and finds it on a later call once it is there.
HRESULT GetWorkspace(ComPtr<IWorkspace>& workspace);
ComPtr<IWorkspace> GetWorkspace();
// The client's server module "Hearth" as IHearthServer, nil when there is none.
void GetHearthServer(ComPtr<IHearthServer>& server);

// ---------------------------------------------------------------------------
// String helpers.

// The path separator is the platform's ("/"). An empty path stays empty, so
// that an unknown folder never turns into the root folder.
AnsiString IncludeTrailingBackslash(const AnsiString& path);
// Removes one final separator when there is one.
AnsiString ExcludeTrailingBackslash(const AnsiString& path);
// head := the text before the first separator, text := the rest after it;
// without a separator head := the whole text and text becomes empty.
void SplitAtSeparator(AnsiString& text, std::string_view separator, AnsiString& head);
void SplitAtSeparatorW(WideString& text, std::u16string_view separator, WideString& head);
AnsiString WideToAnsi(const WideString& text);

using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(std::string_view characters);
bool IsCharInSet(char c, const TCharSet& set);
// True when text is strictly longer than prefix and begins with it (exact bytes).
bool StartsWithLonger(const AnsiString& text, const AnsiString& prefix);
// The prefix is upper-cased (the text is not); when the text begins with it
// and is longer, the rest must be an integer, which becomes the number.
bool ParsePrefixedNumber(const AnsiString& text, const AnsiString& prefix, int32_t& number);

// Natural order: digit runs compare by value ("Sheet2" before "Sheet10").
// Answers -1, 0 or 1.
int32_t CompareStringsNatural(const AnsiString& a, const AnsiString& b, bool caseSensitive);
int32_t CompareNatural(const AnsiString& a, const AnsiString& b, bool caseSensitive = false);

// ---------------------------------------------------------------------------
// Constant tables.

extern const char* const cCompileStates[6];
extern const char* const cWarningModes[3];
extern const char* const cPinElectricalTypes[8];
extern const char* const cConnectionObjectKinds[17];
extern const char* const cActelName;
extern const char* const cErrorMarkerStyles[2];

// The file-image index list: file names and document kinds, each with its
// image-list index. Not sorted; names are found without case.
class TFileImageIndexList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    void Add(const AnsiString& name, int32_t imageIndex);
    // The position of a name, -1 when absent.
    int32_t IndexOf(const AnsiString& name) const;
    const AnsiString& Names(int32_t index) const { return items_.at(static_cast<size_t>(index)).first; }
    int32_t ImageIndex(int32_t index) const { return items_.at(static_cast<size_t>(index)).second; }
    void Clear() { items_.clear(); }

private:
    std::vector<std::pair<AnsiString, int32_t>> items_;
};
// Created on first use, freed at unload.
TFileImageIndexList& GetFileImageIndexList();

void FinalizeWorkspaceUnit();
