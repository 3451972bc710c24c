/*
 * Gives access to the host's workspace and Hearth server, and carries text helpers, display name
 * tables and a list of image indexes by name. The workspace entry point and the list are found or
 * made on first use, kept in plain globals and dropped by FinalizeWorkspaceUnit, after which they
 * can be set up again. Natural comparison first compares the texts byte by byte, then cuts them
 * into runs of digits and non-digits with NextRun and weighs these with CompareRuns.
 */
#include "RT_Workspace.h"

#include <algorithm>

#include "DynLib.h"
#include "RT_ClientAPI.h"
#include "SysUtils.h"

namespace {

// Found by GetModuleHandle and never freed here.
HMODULE gHearthModule = nullptr;
TGetWorkspace gGetWorkspaceEntry = nullptr;

// Plain state: valid before any constructor of the library has run.
TFileImageIndexList* gFileImageIndexList = nullptr;

// Folds ASCII letters only, so the order does not depend on the locale; bytes above 127 compare as
// they are.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Byte order, ASCII letters folded unless case sensitive; shorter first when
// one text begins the other.
int32_t ComparePlain(const AnsiString& a, const AnsiString& b, bool caseSensitive) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned bytes put characters above 127 after ASCII, whether or not plain char is
        // signed.
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (!caseSensitive) {
            x = Fold(x);
            y = Fold(y);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The next run of a text from pos: a maximal stretch of digits or of
// non-digits, blanks inside it neither ending it nor counting. Answers the run
// without its blanks; empty when the text is used up.
struct TRun {
    AnsiString chars;
    bool digits = false;
};

// From "R 1 0k" successive calls give "R", "10" and "k". pos is left on the first character of the
// next run.
bool NextRun(const AnsiString& text, size_t& pos, TRun& run) {
    // Cleared even when nothing follows: CompareNaturalRuns compares the empty run of a finished
    // text with the other text's run.
    run.chars.clear();
    run.digits = false;
    if (pos >= text.size()) return false;
    // A run starts at its first non-blank; blanks before it belong to it.
    size_t start = pos;
    while (start < text.size() && text[start] == ' ') ++start;
    if (start >= text.size()) {
        pos = text.size();
        return false;
    }
    run.digits = IsDigit(text[start]);
    size_t i = start;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ') continue;
        if (IsDigit(c) != run.digits) break;
        run.chars += c;
    }
    pos = i;
    return true;
}

int32_t CompareRuns(const TRun& a, const TRun& b, bool caseSensitive) {
    const size_t n = a.chars.size(), m = b.chars.size();
    const size_t length = std::max(n, m);
    // Digits are compared as text, never converted, so numbers of any length work. "9" against
    // "10" is read as "09" and sorts first; "007" and "7" are equal.
    const bool numbers = a.digits && b.digits && n > 0 && m > 0;
    for (size_t i = 0; i < length; ++i) {
        int32_t x, y;
        if (numbers) {
            // The shorter number is read as padded with leading zeros.
            x = i < length - n ? '0' : static_cast<unsigned char>(a.chars[i - (length - n)]);
            y = i < length - m ? '0' : static_cast<unsigned char>(b.chars[i - (length - m)]);
        } else {
            // Past the end a run counts as 0, so a run that begins another sorts before it.
            x = i < n ? static_cast<unsigned char>(a.chars[i]) : 0;
            y = i < m ? static_cast<unsigned char>(b.chars[i]) : 0;
            if (!caseSensitive) {
                x = Fold(static_cast<unsigned char>(x));
                y = Fold(static_cast<unsigned char>(y));
            }
        }
        // Only the sign of this difference matters; CompareStringsNatural reduces it to -1 or 1.
        if (x != y) return x - y;
    }
    return 0;
}

int32_t CompareNaturalRuns(const AnsiString& a, const AnsiString& b, bool caseSensitive) {
    if (a.empty() || b.empty()) return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
    size_t pa = 0, pb = 0;
    while (pa < a.size() && a[pa] == ' ') ++pa;
    while (pb < b.size() && b[pb] == ' ') ++pb;
    TRun ra, rb;
    for (;;) {
        bool hasA = NextRun(a, pa, ra);
        bool hasB = NextRun(b, pb, rb);
        if (!hasA && !hasB) return 0;
        // When one text is used up, the other's characters meet zeros, so "R1" sorts before "R1A".
        if (int32_t r = CompareRuns(ra, rb, caseSensitive)) return r;
    }
}

int32_t Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

// ---------------------------------------------------------------------------

HRESULT GetWorkspace(ComPtr<IWorkspace>& workspace) {
    // Cleared first, so the caller never keeps an old pointer. A missing module or entry point
    // leaves it null, so test the pointer and not just the result.
    workspace = nullptr;
    return SafeCall([&] {
        // The lookup is repeated on each call until the module is loaded. Once it is found, its
        // entry point is not looked up again before FinalizeWorkspaceUnit.
        if (!gHearthModule) {
            gHearthModule = GetModuleHandle("Hearth.DLL");
            if (gHearthModule)
                gGetWorkspaceEntry = reinterpret_cast<TGetWorkspace>(GetProcAddress(gHearthModule, "GetWorkspace"));
        }
        if (gGetWorkspaceEntry) {
            IWorkspace* raw = nullptr;
            gGetWorkspaceEntry(&raw);
            // attach takes over the reference held by the raw pointer.
            workspace = ComPtr<IWorkspace>::attach(raw);
        }
    });
}

ComPtr<IWorkspace> GetWorkspace() {
    ComPtr<IWorkspace> workspace;
    GetWorkspace(workspace);
    return workspace;
}

void GetHearthServer(ComPtr<IHearthServer>& server) {
    server = nullptr;
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"Hearth", raw))) {
        // A pointer handed out together with a failure still holds a reference, which is given
        // back here.
        if (raw) raw->Release();
        return;
    }
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    if (module) server = module.as<IHearthServer>();
}

// ---------------------------------------------------------------------------

AnsiString IncludeTrailingBackslash(const AnsiString& path) {
    // An empty path stays empty, since a lone "/" would name the root folder.
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

AnsiString ExcludeTrailingBackslash(const AnsiString& path) {
    // Removes a single separator: "a//" becomes "a/", and "/" becomes empty.
    if (!path.empty() && path.back() == '/') return path.substr(0, path.size() - 1);
    return path;
}

// Takes the first item off a list: "a;b;c" leaves head "a" and text "b;c". The last item comes
// with text emptied, which ends a caller's loop. text and head must be different strings.
void SplitAtSeparator(AnsiString& text, std::string_view separator, AnsiString& head) {
    // An empty separator counts as not found; it would match at 0 and remove nothing, so a loop
    // over the items would not end.
    size_t p = separator.empty() ? AnsiString::npos : text.find(separator);
    if (p == AnsiString::npos) {
        head = text;
        text.clear();
        return;
    }
    head = text.substr(0, p);
    text.erase(0, p + separator.size());
}

void SplitAtSeparatorW(WideString& text, std::u16string_view separator, WideString& head) {
    size_t p = separator.empty() ? WideString::npos : text.find(separator);
    if (p == WideString::npos) {
        head = text;
        text.clear();
        return;
    }
    head = text.substr(0, p);
    text.erase(0, p + separator.size());
}

AnsiString WideToAnsi(const WideString& text) { return WideToAnsiString(text); }

TCharSet MakeCharSet(std::string_view characters) {
    TCharSet set;
    // Without the cast, a negative char would become a huge index.
    for (char c : characters) set.set(static_cast<unsigned char>(c));
    return set;
}

bool IsCharInSet(char c, const TCharSet& set) { return set.test(static_cast<unsigned char>(c)); }

bool StartsWithLonger(const AnsiString& text, const AnsiString& prefix) {
    // A text equal to the prefix is refused, which leaves ParsePrefixedNumber at least one
    // character to read.
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool ParsePrefixedNumber(const AnsiString& text, const AnsiString& prefix, int32_t& number) {
    // Only the prefix is upper-cased, so text must already be: "NET12" with prefix "Net" gives 12,
    // "Net12" gives false.
    AnsiString upper = UpperCase(prefix);
    if (!StartsWithLonger(text, upper)) return false;
    return TryStrToInt(text.substr(upper.size()), number);
}

int32_t CompareStringsNatural(const AnsiString& a, const AnsiString& b, bool caseSensitive) {
    int32_t plain = ComparePlain(a, b, caseSensitive);
    if (plain == 0) return 0;
    int32_t natural = CompareNaturalRuns(a, b, caseSensitive);
    // "R01" and "R1" are equal as runs, so the plain order decides and "R01" comes first. Texts
    // that differ therefore never tie, apart from letter case when it is ignored.
    return natural == 0 ? plain : Sign(natural);
}

int32_t CompareNatural(const AnsiString& a, const AnsiString& b, bool caseSensitive) {
    return CompareStringsNatural(a, b, caseSensitive);
}

// ---------------------------------------------------------------------------

const char* const cCompileStates[6] = {"Up to Date", "Out of Date", "Errors occurred", "File is Missing", "Running",
                                       ""};
const char* const cWarningModes[3] = {"No warning", "Warning in Message Panel", "Warning in Dialog box"};
const char* const cPinElectricalTypes[8] = {"Input",   "I/O",  "Output",       "Open Collector",
                                            "Passive", "HiZ",  "Open Emitter", "Power"};
// The first eight entries follow the order of cPinElectricalTypes, so a pin type's index serves
// both tables.
const char* const cConnectionObjectKinds[17] = {
    "Input Pin",          "IO Pin",          "Output Pin",          "Open Collector Pin",
    "Passive Pin",        "HiZ Pin",         "Open Emitter Pin",    "Power Pin",
    "Input Port",         "Output Port",     "Bidirectional Port",  "Unspecified Port",
    "Input Sheet Entry",  "Output Sheet Entry", "Bidirectional Sheet Entry", "Unspecified Sheet Entry",
    "Unconnected"};
const char* const cActelName = "Actel";
const char* const cErrorMarkerStyles[2] = {"Red Cross", "Gray Box"};

// Duplicate names are kept; IndexOf answers the first.
void TFileImageIndexList::Add(const AnsiString& name, int32_t imageIndex) { items_.emplace_back(name, imageIndex); }

// Answers the position in the list, not the image index stored there, and ignores case.
int32_t TFileImageIndexList::IndexOf(const AnsiString& name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (AnsiSameText(items_[i].first, name)) return static_cast<int32_t>(i);
    return -1;
}

// The reference is good until FinalizeWorkspaceUnit frees the list; a later call makes a new,
// empty one.
TFileImageIndexList& GetFileImageIndexList() {
    if (!gFileImageIndexList) gFileImageIndexList = new TFileImageIndexList;
    return *gFileImageIndexList;
}

void FinalizeWorkspaceUnit() {
    delete gFileImageIndexList;
    gFileImageIndexList = nullptr;
    // A later start looks the workspace library up again: the one found
    // before may have been unloaded with its host.
    gHearthModule = nullptr;
    gGetWorkspaceEntry = nullptr;
}
