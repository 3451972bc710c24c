/*
 * Connects the importer with the host: it searches schematic libraries, finds, opens and saves
 * host documents, walks their views and looks for files on disk. Routines that need a host
 * interface give up quietly when it is null, and those with a result then answer zero, empty, null
 * or false. Library searches share one visitor helper and view work another; both stop when the
 * callback answers true. Saving and view work reach the host document through the name the
 * schematic document reports, so without that name they do nothing.
 */
#include "PWUtils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ComBase.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "WinGdi.h"
#include "WinUser.h"

AnsiString GetIniFilePath() { return IncludeTrailingPathDelimiter(GetUserDataFolder()) + "Plinth.INI"; }

AnsiString GetSimulationIniPath() { return IncludeTrailingPathDelimiter(GetUserDataFolder()) + "QelSim.ini"; }

namespace {

// Calls visit with each component of the library and its reference until it
// answers true; the iterator is let go in every case.
template <class F>
void ForEachLibraryComponent(ISch_Lib* library, F&& visit) {
    if (!library) return;
    ComPtr<ISch_Iterator> iterator =
        ComFetch<ISch_Iterator>([&](ISch_Iterator*& r) { return library->SchLibIterator_Create(r); });
    if (!iterator) return;
    ComPtr<ISch_BasicContainer> object =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return iterator->FirstSchObject(r); });
    // A flag ends the loop instead of a return, so a match still reaches the destroy call below.
    bool done = false;
    while (object && !done) {
        if (ComPtr<ISch_Component> component = object.as<ISch_Component>()) {
            WideString reference;
            // A component whose reference cannot be read is passed over without a call to visit.
            if (SUCCEEDED(component->GetState_LibReference(reference)))
                done = visit(component.get(), WideToAnsiString(reference));
        }
        object = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return iterator->NextSchObject(r); });
    }
    library->SchIterator_Destroy(iterator.get());
}

}  // namespace

bool ComponentExistsInLibrary(const AnsiString& name, ISch_Lib* library) {
    bool found = false;
    ForEachLibraryComponent(library, [&](ISch_Component*, const AnsiString& reference) {
        // The assignment is also the visitor's answer: the first match both sets found and ends
        // the walk.
        return found = SameText(reference, name);
    });
    return found;
}

int32_t CountComponentPins(ISch_Component* component, int32_t partId, int32_t displayMode) {
    if (!component) return 0;
    ComPtr<ISch_Iterator> iterator =
        ComFetch<ISch_Iterator>([&](ISch_Iterator*& r) { return component->SchIterator_Create(r); });
    if (!iterator) return 0;
    // Both filters must be set before the first fetch, since the loop counts whatever the iterator
    // yields without checking its kind or part.
    iterator->AddObjectKindFilter(MkSet({eSchPin}));
    iterator->AddPartFilter(partId, displayMode);
    int32_t count = 0;
    ComPtr<ISch_BasicContainer> object =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return iterator->FirstSchObject(r); });
    // Counts after each fetch: with three pins the third pass fetches null, count becomes 3 and
    // the loop ends.
    for (; object; ++count)
        object = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return iterator->NextSchObject(r); });
    component->SchIterator_Destroy(iterator.get());
    return count;
}

AnsiString FindComponentByPinCount(const AnsiString& prefix, int32_t pinCount, int32_t partId, ISch_Lib* library,
                                   int32_t displayMode) {
    AnsiString name;
    const int32_t part = partId == 0 ? 1 : partId;
    ForEachLibraryComponent(library, [&](ISch_Component* component, const AnsiString& reference) {
        // The prefix test respects letter case, unlike ComponentExistsInLibrary, and an empty
        // prefix fits every reference. It stands first so that pins are counted only for
        // components whose name fits.
        if (reference.rfind(prefix, 0) != 0 || CountComponentPins(component, part, displayMode) != pinCount) return false;
        name = reference;
        return true;
    });
    return name;
}

void SaveSchDocument(ISch_Document* document, bool modified) {
    if (!document) return;
    WideString name;
    if (FAILED(document->GetState_DocumentName(name))) return;
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    ComPtr<IServerDocument> serverDocument =
        ComFetch<IServerDocument>([&](IServerDocument*& r) { return client->GetDocumentByPath(name, r); });
    // A document the client does not have under this name is left unsaved, with no sign to the
    // caller.
    if (serverDocument) SaveDocumentAs(serverDocument.get(), modified, "BINARY");
}

// The tolerance is absolute and does not grow with the values. For whole-number coordinates, as in
// LineAngleDegrees, this amounts to plain equality.
bool SameFloat(double a, double b) { return std::fabs(a - b) < 0.00001; }

double RadiansToDegrees(double value) { return value * 57.29577951308232; }

// Equal points give 0. Vertical and horizontal lines are settled first, which also keeps a zero
// out of the divisor below.
double LineAngleDegrees(TPWPoint a, TPWPoint b) {
    const bool sameX = SameFloat(a.X, b.X), sameY = SameFloat(a.Y, b.Y);
    if (sameX && sameY) return 0;
    if (sameX) return b.Y > a.Y ? 90 : 270;
    if (sameY) return a.X >= b.X ? 180 : 0;
    // Far corners of a damaged file differ by more than an int holds.
    const double r = RadiansToDegrees(std::atan((static_cast<double>(b.Y) - static_cast<double>(a.Y)) /
                                                (static_cast<double>(b.X) - static_cast<double>(a.X))));
    // atan only yields -90 to 90, so the quadrant is restored here. From (0,0), the point (-10,10)
    // gives -45 + 180 = 135, (-10,-10) gives 45 + 180 = 225, and (10,-10) gives -45 + 360 = 315.
    if (b.X < a.X) return r + 180;
    return b.Y < a.Y ? r + 360 : r;
}

// The parts are joined without adding a delimiter, so the folder must already end in one.
AnsiString SystemFolderPath(const AnsiString& name) { return UpperCase(GetSystemFolder() + name); }

// Rewrites path only on success; after false it still holds what the caller passed.
bool FindFile(AnsiString& path) {
    if (path.empty()) return false;
    const AnsiString name = ExtractFileName(path);
    // Order decides which copy wins. The last candidate uses the bare file name, so any folder in
    // path is dropped there.
    std::vector<AnsiString> candidates = {path, GetInstallFolder() + path, GetSystemFolder() + path,
                                          SystemFolderPath(path),
                                          IncludeTrailingPathDelimiter(GetUserDataFolder()) + name};
    // Folders are not upper-cased on this file system: the System folder is
    // tried both as named and as the routine names it.
    for (const AnsiString& candidate : candidates)
        if (FileExists(candidate)) {
            path = candidate;
            return true;
        }
    // Only a name without a folder is looked up in PATH.
    if (path.find('/') == AnsiString::npos) {
        const char* folders = std::getenv("PATH");
        AnsiString list = folders ? folders : "";
        size_t start = 0;
        // With "a:b" the folders start at 0 and 2, then start becomes 4, past the size of 3, and
        // the loop ends. Empty entries are skipped.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == AnsiString::npos) end = list.size();
            const AnsiString folder = list.substr(start, end - start);
            if (!folder.empty() && FileExists(IncludeTrailingPathDelimiter(folder) + path)) {
                path = IncludeTrailingPathDelimiter(folder) + path;
                return true;
            }
            start = end + 1;
        }
    }
    return false;
}

namespace {

ComPtr<IServerDocument> HostDocumentOf(ISch_Document* sheet) {
    if (!sheet) return nullptr;
    WideString name;
    if (FAILED(sheet->GetState_DocumentName(name))) return nullptr;
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    return ComFetch<IServerDocument>([&](IServerDocument*& r) { return client->GetDocumentByPath(name, r); });
}

// f answers true to stop at that view and false to go on to the next.
template <class F>
void ForEachView(ISch_Document* sheet, F f) {
    ComPtr<IServerDocument> host = HostDocumentOf(sheet);
    if (!host) return;
    int32_t count = 0;
    host->GetCount(count);
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IServerDocumentView> view =
            ComFetch<IServerDocumentView>([&](IServerDocumentView*& v) { return host->GetView(i, v); });
        if (view && f(view.get())) return;
    }
}

}  // namespace

ComPtr<ISch_Lib> OpenSchLibDocument(const AnsiString& fileName) {
    if (!FileExists(fileName)) return nullptr;
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    auto find = [&] {
        ComPtr<ISch_Document> d = ComFetch<ISch_Document>(
            [&](ISch_Document*& r) { return server->GetSchDocumentByPath(AnsiToWide(fileName), r); });
        return d ? d.as<ISch_Lib>() : nullptr;
    };
    // Looks among the open documents first, so a library already open is not opened again.
    if (ComPtr<ISch_Lib> open = find()) return open;
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(fileName, "SCHLIB", "BINARY", document, false);
    // The opened server document is not the interface wanted, so the schematic server is asked
    // again. The result is null if it is no library.
    return find();
}

// Appends to wires without clearing it, so handles from earlier calls stay in front.
void CollectWires(ISch_Document* sheet, std::vector<ComPtr<ISch_Wire>>& wires) {
    if (!sheet) return;
    ComPtr<ISch_Iterator> it = ComFetch<ISch_Iterator>([&](ISch_Iterator*& r) { return sheet->SchIterator_Create(r); });
    if (!it) return;
    it->AddObjectKindFilter(MkSet({eSchWire}));
    for (ComPtr<ISch_BasicContainer> o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return it->FirstSchObject(r); });
         o; o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return it->NextSchObject(r); }))
        if (ComPtr<ISch_Wire> w = o.as<ISch_Wire>()) wires.push_back(w);
    sheet->SchIterator_Destroy(it.get());
}

void ZoomDocumentViews(ISch_Document* sheet, int32_t level) {
    ForEachView(sheet, [&](IServerDocumentView* view) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "ZoomLevel=%d", level);
        // The size passed is the whole buffer's, not the text's length. The longest text, with an
        // eleven-character level, takes 21 characters and fits.
        RunProcess("SCH:Zoom", buffer, static_cast<int32_t>(sizeof buffer), view);
        return false;
    });
}

int32_t GetScreenPixelsPerInch(ISch_Document* sheet) {
    int32_t pixels = 0;
    ForEachView(sheet, [&](IServerDocumentView* view) {
        HWND window = nullptr;
        view->GetWindowHandle(window);
        // A view without its own window borrows the client's main window; only when that is
        // missing too does the search move to the next view.
        if (!window)
            if (ComPtr<IClient> client = GetClient()) client->GetMainWindowHandle(window);
        if (!window) return false;
        HDC dc = GetDC(window);
        pixels = GetDeviceCaps(dc, LOGPIXELSY);
        // The device context must be given back to the same window it came from.
        ReleaseDC(window, dc);
        return true;
    });
    return pixels;
}
