/*
 * Implements the PCB server: its documents, the interfaces it hands to clients, and free functions
 * that find the current board or show progress. A TPcbDocument owns one board and registers it
 * with the shared PcbStore; the module creates documents on request, remembers the one last
 * touched and finds a board through the document that holds it. Many interface methods clear their
 * out parameter first and do their work inside HostCall, where a failure is thrown as HostFailure.
 * The documents and free functions reach the module through g_server, which can be null, so they
 * test it before use.
 */
#include "PcbServer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "HostErrors.h"
#include "HostText.h"
#include "PcbDefaults.h"
#include "PcbDocumentFormat.h"
#include "PcbHost.h"
#include "PcbInterfaces.h"
#include "PcbSchema.h"
#include "PcbScopeLanguage.h"
#include "Rt_Param.h"

namespace qelpcb {

namespace {

TPcbServerModule* g_server = nullptr;  // not counted: the host holds it

constexpr const char16_t* kBoardKind = u"PCB";
constexpr const char16_t* kLibraryKind = u"PCBLIB";
// A new library holds one empty footprint, as the editor makes it.
constexpr const char* kFirstFootprint = "PCBComponent_1";

std::string Ansi(const WideString& w) { return WideToAnsiString(w); }

bool SameText(const std::string& a, const std::string& b) { return host::SameNoCase(a, b); }

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Note(const std::string& message) {
    if (host::Host* h = host::CurrentHost()) h->Note(message);
}

// ---------------------------------------------------------------------------
// The library interface of a library board

class TLibraryInterface final : public IPCB_Library, public ComRefCount {
public:
    // Keeps the board's id and not a pointer. A client may hold this interface longer than the
    // document keeps the board, and Library() looks the id up again on each use.
    explicit TLibraryInterface(ObjectId board) : board_(board) {}
    QUORIN_IUNKNOWN_IMPL(IPCB_Library)

    HRESULT GetBoard(IPCB_Board*& board) override {
        board = nullptr;
        return host::HostCall("IPCB_Library.GetBoard", [&] { board = InterfaceOf<IPCB_Board>(&Library()).detach(); });
    }
    HRESULT GetComponentCount(int32_t& count) override {
        return host::HostCall("IPCB_Library.GetComponentCount",
                              [&] { count = static_cast<int32_t>(Footprints().size()); });
    }
    HRESULT GetComponent(int32_t index, IPCB_LibComponent*& component) override {
        component = nullptr;
        return host::HostCall("IPCB_Library.GetComponent", [&] {
            auto list = Footprints();
            // The index counts footprints only, in the order of Footprints(), the same list
            // GetComponentCount measures. Valid values run from 0 to count - 1.
            if (index < 0 || static_cast<size_t>(index) >= list.size())
                throw host::HostFailure("The library has no component " + std::to_string(index));
            component = InterfaceOf<IPCB_LibComponent>(list[index]).detach();
        });
    }
    HRESULT GetCurrentComponent(IPCB_LibComponent*& component) override {
        component = nullptr;
        return host::HostCall("IPCB_Library.GetCurrentComponent", [&] {
            component = InterfaceOf<IPCB_LibComponent>(Library().CurrentFootprint()).detach();
        });
    }
    HRESULT SetCurrentComponent(IPCB_LibComponent* component) override {
        return host::HostCall("IPCB_Library.SetCurrentComponent", [&] {
            PcbObject* o = ObjectOf(component);
            // The parent test turns away footprints of another library and those not yet placed in
            // one; without it the current footprint could lie outside this board.
            if (!o || !o->IsFootprint() || o->Parent() != &Library())
                throw host::HostFailure("That component is not in this library");
            Library().SetCurrentFootprint(o);
        });
    }
    HRESULT CreateNewComponent(IPCB_LibComponent*& component) override {
        component = nullptr;
        return host::HostCall("IPCB_Library.CreateNewComponent", [&] {
            PcbBoard& lib = Library();
            std::string name;
            // The empty name forces the first pass, then n rises until a name is free. With
            // PCBComponent_1 and PCBComponent_2 present the result is PCBComponent_3; a gap left
            // by a deleted footprint is filled again.
            for (int n = 1; name.empty() || lib.FindFootprint(name); ++n) name = "PCBComponent_" + std::to_string(n);
            component = InterfaceOf<IPCB_LibComponent>(AddFootprint(lib, name)).detach();
        });
    }
    HRESULT DeleteComponent(IPCB_LibComponent* component) override {
        return host::HostCall("IPCB_Library.DeleteComponent", [&] {
            PcbObject* o = ObjectOf(component);
            if (!o || !o->IsFootprint() || o->Parent() != &Library())
                throw host::HostFailure("That component is not in this library");
            PcbBoard& lib = Library();
            PcbStore::Instance().DestroyObject(o);
            // If the deletion left no current footprint, the first remaining component takes its
            // place. An emptied library stays without one.
            if (!lib.CurrentFootprint() && !lib.Children(kComponent).empty())
                lib.SetCurrentFootprint(lib.Children(kComponent).front().get());
        });
    }

    HRESULT GetUniqueCompName(const WideString& name, WideString& unique) override {
        unique.clear();
        return host::HostCall("IPCB_Library.GetUniqueCompName", [&] {
            PcbBoard& lib = Library();
            const std::string base = Ansi(name);
            std::string candidate = base;
            // A free name comes back unchanged. If SOIC8 is taken, SOIC8_1 is tried, then SOIC8_2.
            // Nothing is reserved, so the same question gives the same answer until a footprint of
            // that name is added.
            for (int n = 1; lib.FindFootprint(candidate); ++n) candidate = base + "_" + std::to_string(n);
            unique = AnsiToWide(candidate);
        });
    }
    // Changes nothing in the store; recorded like the board's updates.
    HRESULT Refresh() override {
        return host::HostCall("IPCB_Library.Refresh", [&] {
            const std::string file = Library().FileName();
            if (host::Host* h = host::CurrentHost()) h->NoteBoardUpdate(file + ": Refresh");
        });
    }

private:
    // Every access to the board goes through here. An id that is gone from the store, or that
    // belongs to something other than a board, throws, so callers have to be inside HostCall.
    PcbBoard& Library() {
        PcbObject* o = PcbStore::Instance().FindById(board_);
        if (!o || !o->IsBoard()) throw host::HostFailure("The PCB library is closed");
        return static_cast<PcbBoard&>(*o);
    }
    // Builds a new list on each call. The pointers are not owned and hold only until the library's
    // components change.
    std::vector<PcbObject*> Footprints() {
        std::vector<PcbObject*> out;
        for (const auto& c : Library().Children(kComponent))
            if (c->IsFootprint()) out.push_back(c.get());
        return out;
    }
    ObjectId board_;
};

// A missing file is not an empty one: stat fails, the answer is false, and LoadFromFile goes on to
// report that it cannot read the file.
bool IsEmptyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

}  // namespace

// Each call makes a new wrapper. Wrappers of one library hold only its id, so they all act on the
// same board.
ComPtr<IPCB_Library> NewLibrary(PcbBoard& library) { return new TLibraryInterface(library.Id()); }

// ---------------------------------------------------------------------------
// TPcbDocument

TPcbDocument::TPcbDocument(IServerModule* module, const WideString& kind, const WideString& fileName, bool library)
    : host::HostDocument(module, kind, fileName) {
    // The board is complete, with its first footprint if it is a library, before ReplaceBoard
    // registers it and marks this document as touched.
    std::unique_ptr<PcbBoard> board = PcbStore::Instance().CreateBoard(library);
    if (library) AddFootprint(*board, kFirstFootprint);
    ReplaceBoard(std::move(board));
    AddView(library ? u"PCBLib" : u"PCBEditor");
}

TPcbDocument::~TPcbDocument() {
    if (g_server) {
        if (g_server->LastTouched() == this) g_server->Touch(nullptr);
    }
    // The board goes back to the store while the store still runs. After the store has shut down,
    // the reset below destroys it directly.
    if (board_ && PcbStore::Running()) PcbStore::Instance().ReleaseBoard(std::move(board_));
    board_.reset();
}

// Takes ownership of the new board, which must not be null. The old board is released first, and
// the new one gets its file name before it is registered, because BoardOfFile searches the
// registered boards by that name.
void TPcbDocument::ReplaceBoard(std::unique_ptr<PcbBoard> board) {
    PcbStore& store = PcbStore::Instance();
    if (board_) store.ReleaseBoard(std::move(board_));
    board_ = std::move(board);
    board_->SetFileName(Ansi(FileName()));
    store.RegisterBoard(board_.get());
    if (g_server) g_server->Touch(this);
}

HRESULT TPcbDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == host::IHostDocumentDump::IID) {
        *out = static_cast<host::IHostDocumentDump*>(this);
        AddRef();
        return S_OK;
    }
    return host::HostDocument::QueryInterface(iid, out);
}

HRESULT TPcbDocument::SetFileName(const WideString& path) {
    HRESULT hr = host::HostDocument::SetFileName(path);
    // The board's name follows the document's, or BoardOfFile would go on finding it under the old
    // path. It is read back from FileName(), so it is what the base class stored, and a refused
    // change leaves it alone.
    if (SUCCEEDED(hr) && board_) board_->SetFileName(Ansi(FileName()));
    return hr;
}

HRESULT TPcbDocument::LoadFromFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.LoadFromFile", [&] {
        const std::string file = Ansi(path);
        // The kind of a document is fixed when it is made; the file has to match it. Until
        // ReplaceBoard runs, everything is held in locals, so a file that fails to load leaves the
        // present board and notes in place.
        const bool library = board_->IsLibrary();
        // The importers make an empty file before they open a document on
        // it: that is a new document of the kind.
        if (IsEmptyFile(file)) {
            std::unique_ptr<PcbBoard> fresh = PcbStore::Instance().CreateBoard(library);
            if (library) AddFootprint(*fresh, kFirstFootprint);
            ReplaceBoard(std::move(fresh));
            notes_.clear();
            return;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) throw host::HostFailure("Cannot read " + file);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> notes;
        std::unique_ptr<PcbBoard> loaded;
        try {
            loaded = LoadBoardText(text.str(), notes);
        } catch (const EPcbDocumentFormat& e) {
            throw host::HostFailure(file + ": " + e.what());
        }
        if (loaded->IsLibrary() != library) {
            // The throw destroys the loaded board, so the store is told to forget it beforehand.
            PcbStore::Instance().ForgetBoard(loaded.get());
            throw host::HostFailure(file + (library ? " holds a board, not a PCB library"
                                                    : " holds a PCB library, not a board"));
        }
        ReplaceBoard(std::move(loaded));
        notes_ = std::move(notes);
        for (const std::string& n : notes_) Note(FileNameOf(file) + ": " + n);
    });
}

HRESULT TPcbDocument::SaveToFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.SaveToFile", [&] {
        const std::string file = Ansi(path);
        // The text goes to a second file beside the target, which then takes its name. A write
        // that fails part way leaves the previous file as it was.
        const std::string temp = file + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) throw host::HostFailure("Cannot write " + temp);
            SaveBoard(*board_, out);
            // Buffered output may fail only when it is written out. Flushing here brings that to
            // light before the rename; left to the destructor, the error would pass unseen and a
            // cut-off file would replace the good one.
            out.flush();
            if (!out) {
                out.close();
                std::remove(temp.c_str());
                throw host::HostFailure("Cannot write " + temp);
            }
        }
        // The inner block has ended by now, so the stream is closed before the file is renamed.
        if (std::rename(temp.c_str(), file.c_str()) != 0) {
            std::remove(temp.c_str());
            throw host::HostFailure("Cannot replace " + file);
        }
    });
}

HRESULT TPcbDocument::DumpToText(std::string& text) {
    return host::HostCall("IHostDocumentDump.DumpToText", [&] {
        text = DumpBoard(*board_, Ansi(FileName()));  // already UTF-8
        // The notes are those of the last load. Unlike the dump they are ANSI text, so each is
        // converted before it is added.
        for (const std::string& n : notes_) text += "Note: " + AnsiToUtf8(n) + "\n";
    });
}

// ---------------------------------------------------------------------------
// TPcbServerModule

TPcbServerModule::TPcbServerModule(IClient* client) : host::HostServerModule(u"PCB", client) {
    g_server = this;
    if (host::Host* h = host::CurrentHost()) h->ServeKinds(u"PCB", {kBoardKind, kLibraryKind});
    RegisterProcesses();
}

TPcbServerModule::~TPcbServerModule() {
    // Another module may have taken the place since; only the module that g_server points to
    // clears it.
    if (g_server == this) g_server = nullptr;
}

TPcbServerModule* TPcbServerModule::Instance() { return g_server; }

HRESULT TPcbServerModule::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IPCB_ServerInterface::IID) {
        *out = static_cast<IPCB_ServerInterface*>(this);
        AddRef();
        return S_OK;
    }
    return host::HostServerModule::QueryInterface(iid, out);
}

ComPtr<IServerDocument> TPcbServerModule::NewDocument(const WideString& kind, const WideString& fileName) {
    bool library;
    if (host::SameNoCase(kind, WideString(kBoardKind)))
        library = false;
    else if (host::SameNoCase(kind, WideString(kLibraryKind)))
        library = true;
    else
        return nullptr;
    // Kinds are matched without regard to case, but the document gets the constant's own spelling.
    // Kinds other than the two give null.
    auto* doc = new TPcbDocument(this, library ? kLibraryKind : kBoardKind, fileName, library);
    return ComPtr<IServerDocument>(static_cast<IServerDocument*>(doc));
}

// The pointers add no reference; they hold only as long as the module keeps the documents open.
std::vector<TPcbDocument*> TPcbServerModule::PcbDocuments() const {
    std::vector<TPcbDocument*> out;
    for (const auto& d : Documents())
        if (auto* p = dynamic_cast<TPcbDocument*>(d.get())) out.push_back(p);
    return out;
}

TPcbDocument* TPcbServerModule::DocumentOf(const PcbBoard* board) const {
    for (TPcbDocument* d : PcbDocuments())
        if (&d->Board() == board) return d;
    return nullptr;
}

PcbBoard* TPcbServerModule::BoardOfDocument(IServerDocument* document) const {
    if (!document) return nullptr;
    // Compares addresses after a cast to the same interface, since with several base classes a
    // TPcbDocument and its IServerDocument part may have different addresses. A document of
    // another server gives null.
    for (TPcbDocument* d : PcbDocuments())
        if (static_cast<IServerDocument*>(d) == document) return &d->Board();
    return nullptr;
}

// The remembered pointer is only compared, never followed. A document that has left the list
// therefore gives null even if the pointer was not reset.
TPcbDocument* TPcbServerModule::LastTouched() const {
    for (TPcbDocument* d : PcbDocuments())
        if (d == lastTouched_) return d;
    return nullptr;
}

// Prefers the library shown in the view the process runs in. If the context is null, is no view,
// or shows a board that is no library, the current board is used, provided it is a library;
// otherwise the result is null.
PcbBoard* TPcbServerModule::LibraryOfContext(IUnknown* context) const {
    // Processes run in a view of the document they work on.
    if (context) {
        ComPtr<IServerDocumentView> view;
        if (SUCCEEDED(context->QueryInterface(IServerDocumentView::IID, view.put_void())) && view) {
            IServerDocument* raw = nullptr;
            if (SUCCEEDED(view->GetOwnerDocument(raw))) {
                // GetOwnerDocument hands over a counted reference; attach takes it without
                // counting again, so it is released at the end of the block.
                ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(raw);
                if (PcbBoard* b = BoardOfDocument(doc.get()); b && b->IsLibrary()) return b;
            }
        }
    }
    PcbBoard* b = CurrentBoard();
    return b && b->IsLibrary() ? b : nullptr;
}

void TPcbServerModule::RegisterProcesses() {
    // "FootPrint": the name of the footprint to make (and make current).
    AddProcess("CreateComponent", [this](IUnknown* context, char* parameters, int32_t) {
        PcbBoard* lib = LibraryOfContext(context);
        if (!lib) throw host::HostFailure("PCB:CreateComponent: there is no PCB library to add a component to");
        AnsiString name;
        if (!GetParameterFromString(parameters, "FootPrint", name) || name.empty())
            throw host::HostFailure("PCB:CreateComponent: the parameter FootPrint names no component");
        // Asking for an existing name makes that footprint current and adds no second one.
        if (PcbObject* existing = lib->FindFootprint(name))
            lib->SetCurrentFootprint(existing);
        else if (!AddFootprint(*lib, name))
            throw host::HostFailure("PCB:CreateComponent: the component " + name + " could not be made");
    });
    AddProcess("DeleteComponentFromLibrary", [this](IUnknown* context, char* parameters, int32_t) {
        PcbBoard* lib = LibraryOfContext(context);
        if (!lib) throw host::HostFailure("PCB:DeleteComponentFromLibrary: there is no PCB library");
        AnsiString name;
        if (!GetParameterFromString(parameters, "FootPrint", name) || name.empty())
            throw host::HostFailure("PCB:DeleteComponentFromLibrary: the parameter FootPrint names no component");
        PcbObject* footprint = lib->FindFootprint(name);
        if (!footprint) throw host::HostFailure("PCB:DeleteComponentFromLibrary: the library holds no " + name);
        PcbStore::Instance().DestroyObject(footprint);
        // Same rule as in TLibraryInterface::DeleteComponent: while components remain, the library
        // does not stay without a current footprint.
        if (!lib->CurrentFootprint() && !lib->Children(kComponent).empty())
            lib->SetCurrentFootprint(lib->Children(kComponent).front().get());
    });
    // The selected pads and vias of the current board get teardrops.
    // Each run's parameters are kept on the board (field TeardropRuns).
    AddProcess("TearDropSelectedPads", [](IUnknown*, char* parameters, int32_t) {
        PcbBoard* board = CurrentBoard();
        if (!board) throw host::HostFailure("PCB:TearDropSelectedPads: there is no board");
        const FieldId runs = InternField("TeardropRuns");
        const std::string before = board->Fields().GetText(runs);
        // Runs are joined by semicolons: after "A" and then "B" the field holds "A;B". Null
        // parameters count as empty text.
        board->Fields().Set(runs, Value::Text(before + (before.empty() ? "" : ";") + (parameters ? parameters : "")));
        const FieldId selected = InternField("Selected"), teardrop = InternField("Teardrop");
        PcbStore::ForEach(*board, [&](PcbObject& o) {
            // Other selected objects, such as tracks, are passed over and keep their selection.
            if ((o.Kind() == kPad || o.Kind() == kVia) && o.Fields().GetInt(selected)) {
                o.Fields().Set(teardrop, Value::Int(1));
                // Clearing the selection means that the next run handles only what has been
                // selected since.
                o.Fields().Set(selected, Value::Int(0));
            }
        });
    });
    // Views redraw themselves here; each run's parameters are kept on the
    // current board (field ZoomRuns) with the view it ran in (ZoomViews:
    // "view" or "none"), for the importers that refresh the view.
    AddProcess("Zoom", [](IUnknown* context, char* parameters, int32_t) {
        PcbBoard* board = CurrentBoard();
        // Unlike the other processes this one ends quietly without a board, as there is nothing to
        // record the run on.
        if (!board) return;
        for (const auto& [name, text] : {std::pair<const char*, std::string>{"ZoomRuns", parameters ? parameters : ""},
                                         {"ZoomViews", context ? "view" : "none"}}) {
            const FieldId id = InternField(name);
            const std::string before = board->Fields().GetText(id);
            board->Fields().Set(id, Value::Text(before + (before.empty() ? "" : ";") + text));
        }
    });
}

// IPCB_ServerInterface ---------------------------------------------------------

HRESULT TPcbServerModule::GetCurrentPCBBoard(IPCB_Board*& board) {
    board = nullptr;
    return host::HostCall("IPCB_ServerInterface.GetCurrentPCBBoard",
                          [&] { board = InterfaceOf<IPCB_Board>(CurrentBoard()).detach(); });
}

HRESULT TPcbServerModule::GetCurrentPCBLibrary(IPCB_Library*& library) {
    library = nullptr;
    return host::HostCall("IPCB_ServerInterface.GetCurrentPCBLibrary", [&] {
        PcbBoard* b = CurrentBoard();
        // A current board that is no library leaves the result null without raising a failure.
        if (b && b->IsLibrary()) library = NewLibrary(*b).detach();
    });
}

HRESULT TPcbServerModule::GetPCBBoardByPath(const WideString& path, IPCB_Board*& board) {
    board = nullptr;
    // The true asks for a match on the full path; a board of the same file name in another folder
    // does not count.
    return host::HostCall("IPCB_ServerInterface.GetPCBBoardByPath",
                          [&] { board = InterfaceOf<IPCB_Board>(BoardOfFile(Ansi(path), true)).detach(); });
}

HRESULT TPcbServerModule::GetPCBLibraryByPath(const WideString& path, IPCB_Library*& library) {
    library = nullptr;
    return host::HostCall("IPCB_ServerInterface.GetPCBLibraryByPath", [&] {
        PcbBoard* b = BoardOfFile(Ansi(path), true);
        if (b && b->IsLibrary()) library = NewLibrary(*b).detach();
    });
}

HRESULT TPcbServerModule::PCBObjectFactory(uint8_t kind, uint8_t dimensionKind, int32_t, IPCB_Primitive*& object) {
    object = nullptr;
    return host::HostCall("IPCB_ServerInterface.PCBObjectFactory", [&] {
        // The failure test comes before the object is created, so a call made to fail leaves
        // nothing in the store. The text naming the call is built only when the test is armed.
        if (fault_.Armed()) {
            const std::string where = "PCBObjectFactory " + std::to_string(kind);
            if (fault_.Fails(where)) throw host::HostFailure(where + ": the call failed");
        }
        PcbObject* o = CreateWithDefaults(kind);
        if (!o) throw host::HostFailure("Objects of kind " + std::to_string(kind) + " cannot be made");
        // For dimensions a kind of 0 is stored as 8, and other values are kept as given. The
        // argument has no effect on other objects.
        if (kind == kDimension) o->Fields().Set(fld::Get().DimensionKind, Value::Int(dimensionKind ? dimensionKind : 8));
        object = InterfaceOf<IPCB_Primitive>(o).detach();
    });
}

HRESULT TPcbServerModule::PCBClassFactoryByClassMember(int32_t memberKind, IPCB_ObjectClass*& objectClass) {
    objectClass = nullptr;
    return host::HostCall("IPCB_ServerInterface.PCBClassFactoryByClassMember", [&] {
        PcbObject* o = CreateWithDefaults(kObjectClass);
        o->Fields().Set(fld::Get().ClassKind, Value::Int(memberKind));
        objectClass = InterfaceOf<IPCB_ObjectClass>(o).detach();
    });
}

HRESULT TPcbServerModule::DestroyPCBObject(IPCB_Primitive* object) {
    return host::HostCall("IPCB_ServerInterface.DestroyPCBObject", [&] {
        PcbObject* o = ObjectOf(object);
        if (!o) throw host::HostFailure("DestroyPCBObject: that is no object of this editor");
        PcbStore::Instance().DestroyObject(o);
    });
}

HRESULT TPcbServerModule::PCBRuleFactory(int32_t ruleKind, IPCB_Rule*& rule) {
    rule = nullptr;
    return host::HostCall("IPCB_ServerInterface.PCBRuleFactory", [&] {
        PcbObject* o = CreateWithDefaults(kRule);
        o->Fields().Set(fld::Get().RuleKind, Value::Int(ruleKind));
        rule = InterfaceOf<IPCB_Rule>(o).detach();
    });
}

HRESULT TPcbServerModule::PreProcess() {
    ++processing_;
    return S_OK;
}

HRESULT TPcbServerModule::PostProcess() {
    // Calls nest by counting. A surplus PostProcess is ignored: after two PreProcess and three
    // PostProcess calls the count is 0, not -1, so the next PreProcess counts properly.
    if (processing_ > 0) --processing_;
    return S_OK;
}

HRESULT TPcbServerModule::CreatePointList(int32_t count, IPCB_PointList*& points) {
    points = nullptr;
    return host::HostCall("IPCB_ServerInterface.CreatePointList", [&] {
        // Both ends, 0 and 10000000, are allowed. The test comes before NewPointList, so an absurd
        // count is refused before a list is asked for.
        if (count < 0 || count > 10000000)
            throw host::HostFailure("A point list cannot hold " + std::to_string(count) + " points");
        points = NewPointList(count).detach();
    });
}

HRESULT TPcbServerModule::CreateContour(IPCB_Contour*& contour) {
    contour = NewContour().detach();
    return S_OK;
}

HRESULT TPcbServerModule::CreateGeometricPolygon(IPCB_GeometricPolygon*& shape) {
    shape = NewGeometricPolygon().detach();
    return S_OK;
}

HRESULT TPcbServerModule::DestroyGeometricPolygon(IPCB_GeometricPolygon*) {
    return S_OK;  // freed with its last reference
}

HRESULT TPcbServerModule::PrimitiveOutline(IPCB_Primitive* object, uint8_t legacyLayer, TCoord expansion,
                                           IPCB_GeometricPolygon*& shape) {
    shape = nullptr;
    return host::HostCall("IPCB_ServerInterface.PrimitiveOutline", [&] {
        PcbObject* o = ObjectOf(object);
        if (!o) throw host::HostFailure("PrimitiveOutline: that is no object of this editor");
        shape = OutlineOf(*o, legacyLayer, expansion).detach();
    });
}

HRESULT TPcbServerModule::InterfaceOfHandle(TPCBHandle handle, REFIID iid, void*& object, bool& found) {
    object = nullptr;
    found = false;
    return host::HostCall("IPCB_ServerInterface.InterfaceOfHandle", [&] {
        PcbObject* o = PcbStore::Instance().Resolve(handle);
        if (!o) return;
        // A handle that no longer resolves, or an object without the wanted interface, is an
        // ordinary answer: found stays false and nothing is thrown.
        found = SUCCEEDED(QueryObjectInterface(o, iid, &object)) && object;
    });
}

HRESULT TPcbServerModule::SendMessage(int32_t, int32_t, int32_t, int32_t) { return S_OK; }

HRESULT TPcbServerModule::GetSystemOption(const WideString& name, bool& on) {
    auto it = systemOptions_.find(name);
    // An option that was never set counts as on; only SetSystemOption with false turns it off.
    on = it == systemOptions_.end() || it->second;
    return S_OK;
}

HRESULT TPcbServerModule::SetSystemOption(const WideString& name, bool on) {
    systemOptions_[name] = on;
    return S_OK;
}

// Layers never given a colour answer black.
HRESULT TPcbServerModule::GetLayerColour(TV7_Layer layer, uint32_t& colour) {
    auto it = layerColours_.find(layer.Value);
    colour = it == layerColours_.end() ? 0 : it->second;
    return S_OK;
}

HRESULT TPcbServerModule::SetLayerColour(TV7_Layer layer, uint32_t colour) {
    layerColours_[layer.Value] = colour;
    return S_OK;
}

HRESULT TPcbServerModule::CheckScopeExpression(const WideString& expression, bool& valid, WideString& names) {
    std::vector<ScopeReference> refs;
    // A bad expression is a normal result: valid is false, the references are empty and the call
    // still returns S_OK. The parser's error text is not asked for.
    valid = ParseScopeExpression(WideToAnsiString(expression), refs);
    std::string list;
    // One line for each name: "InNet('GND') And InNetClass('Power')" gives "Net:GND" and
    // "NetClass:Power", each ended by a line feed. A name used twice is listed twice.
    for (const ScopeReference& r : refs) list += r.Kind + ":" + r.Name + "\n";
    names = AnsiToWide(list);
    return S_OK;
}

// ---------------------------------------------------------------------------
// What the entry points ask of the host (PcbHost.h)

PcbBoard* CurrentBoard() {
    // Looks in three places, nearest to the user first: the document of the current view, then the
    // document last touched, then the last board in the store. The result may be a library, so
    // callers that need one kind have to test it, and it is null when there is no board at all.
    TPcbServerModule* server = g_server;
    if (server) {
        if (host::Host* h = host::CurrentHost()) {
            IServerDocumentView* raw = nullptr;
            if (SUCCEEDED(h->Client()->GetCurrentView(raw)) && raw) {
                ComPtr<IServerDocumentView> view = ComPtr<IServerDocumentView>::attach(raw);
                IServerDocument* owner = nullptr;
                if (SUCCEEDED(view->GetOwnerDocument(owner))) {
                    ComPtr<IServerDocument> doc = ComPtr<IServerDocument>::attach(owner);
                    // A view that belongs to another server's document gives no board here, and
                    // the search falls through to the steps below.
                    if (PcbBoard* b = server->BoardOfDocument(doc.get())) return b;
                }
            }
        }
    }
    PcbStore& store = PcbStore::Instance();
    if (server)
        if (TPcbDocument* d = server->LastTouched()) return &d->Board();
    return store.Boards().empty() ? nullptr : store.Boards().back();
}

PcbBoard* BoardOfFile(const std::string& path, bool fullName) {
    if (path.empty()) return nullptr;
    PcbBoard* byName = nullptr;
    for (PcbBoard* b : PcbStore::Instance().Boards()) {
        if (SameText(b->FileName(), path)) return b;
        if (!fullName && !byName && SameText(FileNameOf(b->FileName()), FileNameOf(path))) byName = b;
    }
    return byName;
}

// False means either that there is no host or that the process failed; the caller cannot tell
// which.
bool RunHostProcess(const char* process, char* parameters, int32_t bufferSize) {
    host::Host* h = host::CurrentHost();
    if (!h) return false;
    return SUCCEEDED(h->RunProcess(process, parameters, bufferSize));
}

namespace {
// One state for the whole program: a second ProgressStart replaces a run still going on, and
// progress cannot be nested.
struct Progress {
    int32_t total = 0;
    int32_t done = 0;
    int32_t shown = 0;  // whole percent shown so far
    bool active = false;
} g_progress;

// The returned pointer is borrowed from keep, which holds the reference, so it may be used only
// while the caller's keep lives. Null means there is no host or no GUI manager.
IGUIManager* Gui(ComPtr<IGUIManager>& keep) {
    host::Host* h = host::CurrentHost();
    if (!h) return nullptr;
    IGUIManager* raw = nullptr;
    if (FAILED(h->Client()->GetGUIManager(raw))) return nullptr;
    keep = ComPtr<IGUIManager>::attach(raw);
    return keep.get();
}

constexpr int32_t kProgressStart = -5;
constexpr int32_t kProgressStop = -6;
constexpr int32_t kProgressStep = -7;
}  // namespace

void ProgressStart(const std::string& caption, int32_t total) {
    ComPtr<IGUIManager> keep;
    // A total of zero or less is stored as 0; ProgressStep then counts but never moves the bar,
    // which also avoids a division by zero.
    g_progress = Progress{total > 0 ? total : 0, 0, 0, true};
    if (IGUIManager* g = Gui(keep)) g->StatusBar_SetState(kProgressStart, AnsiToWide(caption));
}

void ProgressStep() {
    if (!g_progress.active) return;
    ComPtr<IGUIManager> keep;
    IGUIManager* g = Gui(keep);
    // The product below is taken in 64 bits because done * 100 would overflow 32 bits from
    // 21474837 steps on. Steps beyond the total stay at 100 percent.
    ++g_progress.done;
    // The host's bar moves in whole percent.
    const int32_t percent =
        g_progress.total > 0 ? static_cast<int32_t>(std::min<int64_t>(100, int64_t(g_progress.done) * 100 / g_progress.total)) : 0;
    // Sends one message for each whole percent gained. With a total of 3 the steps reach 33, 66
    // and 100, so they send 33, 33 and 34 messages; with 1000, only every tenth step sends one.
    // The count advances even without a GUI.
    for (; g_progress.shown < percent; ++g_progress.shown)
        if (g) g->StatusBar_SetState(kProgressStep, WideString());
}

void ProgressFinish() {
    // Without a start, or when called a second time, this does nothing, so each start gets at most
    // one stop message.
    if (!g_progress.active) return;
    ComPtr<IGUIManager> keep;
    if (IGUIManager* g = Gui(keep)) g->StatusBar_SetState(kProgressStop, WideString());
    g_progress.active = false;
}

}  // namespace qelpcb
