/*
 * Serves schematic sheets and libraries to the host: the module creates documents, finds them by
 * path or through the current view, and hands out their objects, fonts and preferences as
 * interfaces. Each document wraps a tree of TSchObject and passes loading, saving and dumping on
 * to the text functions. One SchContext, shared by pointer, holds the fonts and settings that the
 * module, its trees and the small service objects work on. The module lists its documents by plain
 * pointer, so a document must call Forget as it dies, and a dying module must first detach the
 * documents that remain. Most interface methods run their body inside host::HostCall and report
 * trouble by throwing host::HostFailure.
 */
#include "SchServer.h"

#include <algorithm>

#include "HostText.h"
#include "RT_Startup.h"
#include "Rt_Param.h"
#include "SchFile.h"
#include "WinMessageBox.h"

namespace sch {
namespace {

// A stateless face over the fonts of the context. It shares ownership of the context, so it stays
// usable after the module that made it is gone, and two managers of one module see the same font
// ids.
class SchFontManager : public ISch_FontManager, public ComRefCount {
public:
    explicit SchFontManager(std::shared_ptr<SchContext> context) : context_(std::move(context)) {}
    QUORIN_IUNKNOWN_IMPL(ISch_FontManager)

    HRESULT GetState_FontCount(int32_t& value) override {
        value = context_->fonts.Count();
        return S_OK;
    }
    HRESULT GetFontID(int32_t size, int32_t rotation, bool underline, bool italic, bool bold, bool strikeout,
                      const WideString& fontName, int32_t& fontId) override {
        return host::HostCall("ISch_FontManager.GetFontID", [&] {
            fontId = context_->fonts.IdOf(SchFont{size, rotation, underline, italic, bold, strikeout, fontName});
        });
    }
    HRESULT GetFontAttributes(int32_t fontId, int32_t& size, int32_t& rotation, bool& underline, bool& italic, bool& bold,
                        bool& strikeout, WideString& fontName) override {
        return host::HostCall("ISch_FontManager.GetFontAttributes", [&] {
            const SchFont* f = context_->fonts.Find(fontId);
            // Thrown before the first output is written, so an unknown id leaves the caller's
            // variables as they were.
            if (!f) throw host::HostFailure("There is no font with the id " + std::to_string(fontId));
            size = f->size;
            rotation = f->rotation;
            underline = f->underline;
            italic = f->italic;
            bold = f->bold;
            strikeout = f->strikeout;
            fontName = f->name;
        });
    }

private:
    std::shared_ptr<SchContext> context_;
};

// Reads sheet sizes from the fixed styles and keeps the other settings in the shared context. A
// setting written through one preferences object is therefore seen by the next one the module
// hands out.
class SchPreferences : public ISch_Preferences, public ComRefCount {
public:
    explicit SchPreferences(std::shared_ptr<SchContext> context) : context_(std::move(context)) {}
    QUORIN_IUNKNOWN_IMPL(ISch_Preferences)

    HRESULT GetState_SheetStyle_XSize(int32_t style, int32_t& size) override {
        return Style("SheetStyle_XSize", style, [&](const SchSheetStyle& s) { size = s.width; });
    }
    HRESULT GetState_SheetStyle_YSize(int32_t style, int32_t& size) override {
        return Style("SheetStyle_YSize", style, [&](const SchSheetStyle& s) { size = s.height; });
    }
    HRESULT GetState_SheetStyle_XZones(int32_t style, int32_t& zones) override {
        return Style("SheetStyle_XZones", style, [&](const SchSheetStyle& s) { zones = s.xZones; });
    }
    HRESULT GetState_SheetStyle_YZones(int32_t style, int32_t& zones) override {
        return Style("SheetStyle_YZones", style, [&](const SchSheetStyle& s) { zones = s.yZones; });
    }
    HRESULT GetState_SheetStyle_MarginWidth(int32_t style, int32_t& width) override {
        return Style("SheetStyle_MarginWidth", style, [&](const SchSheetStyle& s) { width = s.margin; });
    }
    HRESULT GetState_MarkManualParameters(bool& value) override {
        value = context_->markManualParameters;
        return S_OK;
    }
    HRESULT SetState_MarkManualParameters(bool value) override {
        context_->markManualParameters = value;
        return S_OK;
    }
    // Kept in the context for tests; the Y-ZAN schematic loader writes them.
    HRESULT GetState_ImportSwitch(bool& value) override { return Get(value, context_->importSwitch); }
    HRESULT SetState_ImportSwitch(bool value) override { return Set(context_->importSwitch, value); }
    HRESULT GetState_UnitSystem(int32_t& value) override { return Get(value, context_->unitSystem); }
    HRESULT SetState_UnitSystem(int32_t value) override { return Set(context_->unitSystem, value); }
    HRESULT GetState_GridOption(int32_t& value) override { return Get(value, context_->gridOption); }
    HRESULT SetState_GridOption(int32_t value) override { return Set(context_->gridOption, value); }
    HRESULT GetState_GridColor(int32_t& value) override { return Get(value, context_->gridColor); }
    HRESULT SetState_GridColor(int32_t value) override { return Set(context_->gridColor, value); }

private:
    template <class T>
    static HRESULT Get(T& out, const T& value) {
        out = value;
        return S_OK;
    }
    template <class T>
    static HRESULT Set(T& field, T value) {
        field = value;
        return S_OK;
    }
    // Looks the style up once for the five sheet getters. The callback runs only for a style that
    // exists, so for an unknown number the getter's output stays unwritten and the failure names
    // the valid range.
    template <class F>
    HRESULT Style(const char* where, int32_t style, F&& f) {
        return host::HostCall(where, [&] {
            const SchSheetStyle* s = FindSheetStyle(style);
            if (!s)
                throw host::HostFailure("There is no sheet style " + std::to_string(style) + " (styles are 0.." +
                                        std::to_string(kSheetStyleCount - 1) + ")");
            f(*s);
        });
    }

    std::shared_ptr<SchContext> context_;
};

std::string FilePath(const WideString& path) { return WideToAnsiString(path); }

// Two interface pointers to one COM object may differ in address, but asking for IUnknown must
// give the same pointer each time. Comparing the results tells whether two pointers mean the same
// object. A null pointer gives an empty result.
ComPtr<IUnknown> Identity(IUnknown* p) {
    ComPtr<IUnknown> id;
    if (p) p->QueryInterface(IUnknown::IID, id.put_void());
    return id;
}

}  // namespace

// Without a current host the message is dropped; callers need not check for one.
void NoteToHost(const std::string& message) {
    if (host::Host* h = host::CurrentHost()) h->Note(message);
}

// ---------------------------------------------------------------------------
// Documents

SchServerDocument::SchServerDocument(SchServerModule* module, const WideString& kind, const WideString& fileName)
    : host::HostDocument(static_cast<IServerModule*>(module), kind, fileName), schModule_(module) {
    // A kind other than SCHLIB becomes a sheet here; NewDocument has already turned away what is
    // neither SCH nor SCHLIB.
    const bool library = host::SameNoCase(kind, WideString(u"SCHLIB"));
    doc_ = TSchObject::Create(module->Context(), library ? eSchLibrary : eSchSheet);
    doc_->SetDocumentName(fileName);
    if (library) {
        // A new library starts with one empty component, as the editor's does.
        ComPtr<TSchObject> first = TSchObject::Create(module->Context(), eSchComponent);
        first->Props().Set(SchProp::LibReference, WideString(u"Component_1"));
        doc_->AddChild(first);
    }
}

SchServerDocument::~SchServerDocument() {
    // Takes the plain pointer out of the module's lists before it dangles. A module that died
    // first has detached itself, and then there is nothing to tell.
    if (schModule_) schModule_->Forget(this);
    // The tree is ended explicitly, because clients may still hold references to its objects;
    // those then count as destroyed, which DestroySchObject allows for.
    doc_->Destroy();
}

HRESULT SchServerDocument::QueryInterface(REFIID iid, void** out) {
    // The cast picks the base that the interface id stands for, as the caller will use the raw
    // pointer as exactly that type. Ids not handled here go on to the host's base class.
    if (out && iid == host::IHostDocumentDump::IID) {
        *out = static_cast<host::IHostDocumentDump*>(this);
        AddRef();
        return S_OK;
    }
    return host::HostDocument::QueryInterface(iid, out);
}

HRESULT SchServerDocument::SetFileName(const WideString& path) {
    HRESULT hr = host::HostDocument::SetFileName(path);
    // The schematic's own name and the module's path index follow only a rename the base accepted,
    // so the three names stay in step and FindDocument finds the document under its new path.
    if (SUCCEEDED(hr)) {
        doc_->SetDocumentName(path);
        if (schModule_) schModule_->Renamed(this, path);
    }
    return hr;
}

HRESULT SchServerDocument::LoadFromFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.LoadFromFile", [&] {
        // Failures name the reason; the host names the file.
        std::string text, why;
        // The file is read completely before the tree is touched, so a file that cannot be read
        // leaves the document unchanged.
        if (!ReadWholeFile(FilePath(path), text, why)) throw host::HostFailure(why);
        // An empty file is a document that was made but never filled.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
        std::vector<std::string> notes;
        LoadDocumentText(doc_.get(), text, notes);
        // Reached only when loading succeeded: if LoadDocumentText throws, the failure is reported
        // and the notes gathered so far are not.
        for (const auto& n : notes) NoteToHost(WideToUtf8(path) + ": " + n);
    });
}

HRESULT SchServerDocument::SaveToFile(const WideString& path) {
    return host::HostCall("IHostDocumentFile.SaveToFile",
                          [&] { SaveDocumentFile(doc_.get(), FilePath(path)); });
}

HRESULT SchServerDocument::DumpToText(std::string& text) {
    return host::HostCall("IHostDocumentDump.DumpToText", [&] { text = DumpDocumentText(doc_.get()); });
}

// ---------------------------------------------------------------------------
// The server module

SchServerModule::SchServerModule(IClient* client)
    : host::HostServerModule(u"SCH", client), client_(client), context_(std::make_shared<SchContext>()) {
    // A module made without a client takes the current host's. client_ can still be null after
    // this, which is why CurrentDocument tests it.
    if (!client_)
        if (host::Host* h = host::CurrentHost()) client_ = h->Client();
    // The processes capture this, so they may run only while the module lives.
    AddProcess("DeleteComponentFromLibrary", [this](IUnknown* context, char* parameters, int32_t size) {
        DeleteComponentFromLibrary(context, parameters, size);
    });
    AddProcess("Zoom", [this](IUnknown* context, char* parameters, int32_t size) { Zoom(context, parameters, size); });
}

SchServerModule::~SchServerModule() {
    // Documents can outlive the module. Detaching them first keeps their destructors from calling
    // Forget on a module that no longer exists.
    for (SchServerDocument* d : documents_) d->DetachSchModule();
    documents_.clear();
    byName_.Clear();
}

HRESULT SchServerModule::QueryInterface(REFIID iid, void** out) {
    if (out && iid == ISch_ServerInterface::IID) {
        *out = static_cast<ISch_ServerInterface*>(this);
        AddRef();
        return S_OK;
    }
    if (out && iid == ISch_ServerMessages::IID) {
        *out = static_cast<ISch_ServerMessages*>(this);
        AddRef();
        return S_OK;
    }
    return host::HostServerModule::QueryInterface(iid, out);
}

HRESULT SchServerModule::ProcessServerMessage(int32_t code) {
    // Codes are kept in order of arrival, which is the index GetServerMessage takes.
    return host::HostCall("ISch_ServerMessages.ProcessServerMessage", [&] { serverMessages_.push_back(code); });
}

HRESULT SchServerModule::GetServerMessageCount(int32_t& count) {
    count = static_cast<int32_t>(serverMessages_.size());
    return S_OK;
}

HRESULT SchServerModule::GetServerMessage(int32_t index, int32_t& code) {
    code = 0;
    // With two messages kept, 0 and 1 are valid, while -1 and 2 give E_INVALIDARG and a code of 0.
    // The sign is tested first, since a negative index cast to size_t would become a huge number.
    if (index < 0 || static_cast<size_t>(index) >= serverMessages_.size()) return E_INVALIDARG;
    code = serverMessages_[static_cast<size_t>(index)];
    return S_OK;
}

ComPtr<IServerDocument> SchServerModule::NewDocument(const WideString& kind, const WideString& fileName) {
    if (!host::SameNoCase(kind, WideString(u"SCH")) && !host::SameNoCase(kind, WideString(u"SCHLIB"))) return nullptr;
    // The kind is accepted in any case but stored in one spelling, so "schlib" makes a document of
    // kind "SCHLIB" with a view of the same name.
    const WideString canonical = host::SameNoCase(kind, WideString(u"SCH")) ? u"SCH" : u"SCHLIB";
    auto* doc = new SchServerDocument(this, canonical, fileName);
    // The counted pointer takes hold before the document is listed and given its view. documents_
    // and byName_ do not keep it alive: once the last outside reference goes, its destructor
    // removes it from both.
    ComPtr<IServerDocument> result(static_cast<IServerDocument*>(doc));
    documents_.push_back(doc);
    byName_.Add(doc, doc->FileName());
    doc->AddView(canonical);
    return result;
}

// Called from the document's destructor, so the pointer serves only as a key here and must not be
// used to reach the document's schematic. A document that is not listed changes nothing in
// documents_.
void SchServerModule::Forget(SchServerDocument* document) {
    documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
    byName_.Remove(document);
}

SchServerDocument* SchServerModule::FindDocument(const WideString& path) const { return byName_.Find(path); }

// Goes from a view to its owner and from there to this module's own document. The view is the
// context if that is one, otherwise the client's current view. The result is null when there is no
// view, when it has no owner, or when the owner belongs to another server. The pointer returned
// carries no reference.
SchServerDocument* SchServerModule::CurrentDocument(IUnknown* context) const {
    ComPtr<IServerDocumentView> view;
    if (context) context->QueryInterface(IServerDocumentView::IID, view.put_void());
    if (!view && client_) {
        IServerDocumentView* raw = nullptr;
        // attach takes over the reference the call returned without adding one, so it is released
        // once when view goes.
        if (SUCCEEDED(client_->GetCurrentView(raw))) view = ComPtr<IServerDocumentView>::attach(raw);
    }
    if (!view) return nullptr;
    IServerDocument* owner = nullptr;
    if (FAILED(view->GetOwnerDocument(owner)) || !owner) return nullptr;
    ComPtr<IServerDocument> o = ComPtr<IServerDocument>::attach(owner);
    ComPtr<IUnknown> id = Identity(o.get());
    // The owner may be a document of another server, so it is not cast but matched by identity
    // against the documents listed here.
    for (SchServerDocument* d : documents_)
        if (Identity(static_cast<IServerDocument*>(d)).get() == id.get()) return d;
    return nullptr;
}

// ---------------------------------------------------------------------------
// ISch_ServerInterface

HRESULT SchServerModule::GetState_SchPreferences(ISch_Preferences*& value) {
    value = nullptr;
    return host::HostCall("ISch_ServerInterface.SchPreferences", [&] {
        // Each call makes a new object, which is cheap because its state lives in the context. The
        // AddRef is the caller's reference, to be released by the caller.
        value = new SchPreferences(context_);
        value->AddRef();
    });
}

HRESULT SchServerModule::SchObjectFactory(int32_t objectKind, int32_t, ISch_BasicContainer*& object) {
    object = nullptr;
    return host::HostCall("ISch_ServerInterface.SchObjectFactory", [&] {
        // Documents come from the client, not from here.
        if (objectKind == eSchSheet || objectKind == eSchLibrary) return;
        ComPtr<TSchObject> o = TSchObject::Create(context_, objectKind);
        if (!o) return;
        OutFace(object, o.get(), SchFace::BasicContainer);
    });
}

HRESULT SchServerModule::DestroySchObject(ISch_BasicContainer* object) {
    return host::HostCall("ISch_ServerInterface.DestroySchObject", [&] {
        if (!object) return;
        // Null both for an object already destroyed and for one that is not of this server. The
        // cast below tells the two apart, so destroying twice does no harm while a foreign object
        // is refused.
        TSchObject* o = TSchObject::FromInterface(object);
        if (!o) {
            // Destroyed already (with its container, say): nothing left to do.
            if (auto* mine = dynamic_cast<TSchObject*>(object); mine && mine->Destroyed()) return;
            throw host::HostFailure("The object to destroy is no schematic object of this server");
        }
        if (o->IsDocument()) throw host::HostFailure("A document is closed through the client, not destroyed");
        o->Destroy();
    });
}

HRESULT SchServerModule::GetSchDocumentByPath(const WideString& path, ISch_Document*& document) {
    document = nullptr;
    return host::HostCall("ISch_ServerInterface.GetSchDocumentByPath", [&] {
        // Looks among the open documents only; a path that is not open leaves document null and is
        // not loaded.
        if (SchServerDocument* d = FindDocument(path)) OutFace(document, d->Schematic(), SchFace::Document);
    });
}

HRESULT SchServerModule::GetCurrentSchDocument(ISch_Document*& document) {
    document = nullptr;
    return host::HostCall("ISch_ServerInterface.GetCurrentSchDocument", [&] {
        // There is no context to ask here, so the client's current view decides. The result stays
        // null when that view does not belong to a schematic document of this module.
        if (SchServerDocument* d = CurrentDocument(nullptr)) OutFace(document, d->Schematic(), SchFace::Document);
    });
}

HRESULT SchServerModule::GetState_SchFontManager(ISch_FontManager*& value) {
    value = nullptr;
    return host::HostCall("ISch_ServerInterface.SchFontManager", [&] {
        value = new SchFontManager(context_);
        value->AddRef();
    });
}

HRESULT SchServerModule::LoadComponentFromLibrary(const WideString& libraryPath, const WideString& libReference,
                                                  ISch_Component*& component) {
    component = nullptr;
    return host::HostCall("ISch_ServerInterface.LoadComponentFromLibrary", [&] {
        ComPtr<TSchObject> library;
        bool temporary = false;
        // A library that is open is used as it stands in memory, changes not yet saved included. A
        // path that is not open, or is open as a sheet, is read from disk into a temporary tree
        // that never enters documents_.
        if (SchServerDocument* d = FindDocument(libraryPath); d && d->IsLibrary()) {
            library = d->Schematic();
        } else {
            temporary = true;
            std::string text, why;
            if (!ReadWholeFile(FilePath(libraryPath), text, why)) {
                NoteToHost("Cannot load the component " + WideToUtf8(libReference) + " from " +
                           WideToUtf8(libraryPath) + ": " + why);
                // A library that cannot be read or parsed is only noted to the host: the body ends
                // normally and component stays null, as it does when no component has the name.
                return;
            }
            library = TSchObject::CreateBare(context_, eSchLibrary);
            std::vector<std::string> notes;
            try {
                LoadDocumentText(library.get(), text, notes);
            } catch (const host::HostFailure& e) {
                NoteToHost("Cannot load the component " + WideToUtf8(libReference) + " from " +
                           WideToUtf8(libraryPath) + ": " + e.what());
                // The temporary tree is destroyed on this early way out too, since the return
                // skips the cleanup at the end.
                library->Destroy();
                return;
            }
            for (const auto& n : notes) NoteToHost(WideToUtf8(libraryPath) + ": " + n);
        }
        for (const auto& c : library->Children()) {
            // Names are compared without regard to case, and the first match in the order of the
            // children wins.
            if (c->Kind() != eSchComponent || !host::SameNoCase(c->Get<WideString>(SchProp::LibReference), libReference))
                continue;
            // The caller gets a clone, so it can change or place the component without touching an
            // open library, and the clone is separate from a temporary tree that is about to be
            // destroyed.
            ComPtr<TSchObject> copy = c->Clone();
            // Set on the clone alone, and with only the file name part of the path; the library's
            // own component keeps its value.
            copy->Props().Set(SchProp::SourceLibraryName, host::FileNamePart(libraryPath));
            OutFace(component, copy.get(), SchFace::Component);
            break;
        }
        if (temporary) library->Destroy();
    });
}

HRESULT SchServerModule::GetSchObjectFromHandle(TSchObjectHandle handle, ISch_BasicContainer*& object) {
    object = nullptr;
    return host::HostCall("ISch_ServerInterface.GetSchObjectFromHandle", [&] {
        // A zero handle and one whose object is gone both leave object null without a failure.
        if (!handle) return;
        // A handle counts only while its object lives.
        TSchObject* o = TSchObject::FromHandle(handle);
        if (o) OutFace(object, o, SchFace::BasicContainer);
    });
}

HRESULT SchServerModule::MeasureText(const WideString& text, int32_t fontId, int32_t& width, int32_t& height) {
    // The size is an estimate made from the context's font table, not a measurement of drawn text.
    return host::HostCall("ISch_ServerInterface.MeasureText",
                          [&] { EstimateTextExtent(context_->fonts, fontId, text, width, height); });
}

// ---------------------------------------------------------------------------
// Processes

void SchServerModule::DeleteComponentFromLibrary(IUnknown* context, char* parameters, int32_t) {
    TParameterList list;
    // A null parameter string is read as an empty list, so the caller gets the failure about the
    // missing Name.
    list.SetState_FromPChar(parameters ? parameters : "");
    AnsiString name;
    if (!list.GetState_ParameterAsString("Name", name) || name.empty())
        throw host::HostFailure("SCH:DeleteComponentFromLibrary needs the Name of the component");
    // The caller escapes "|" and "=" inside the name.
    name = DecodeParameterEscapes(name);
    // Starts as false, the value that leads to the question below; the result of the lookup is not
    // needed.
    bool noDialog = false;
    list.GetState_ParameterAsBoolean("NoDialog", noDialog);

    SchServerDocument* doc = CurrentDocument(context);
    if (!doc || !doc->IsLibrary()) throw host::HostFailure("The current document is not a schematic library");
    TSchObject* lib = doc->Schematic();
    TSchObject* found = nullptr;
    const WideString wanted = AnsiToWide(name);
    // The search only remembers the component. Destroying it waits until the loop has ended, so
    // the children are not changed while they are being walked.
    for (const auto& c : lib->Children())
        if (c->Kind() == eSchComponent && host::SameNoCase(c->Get<WideString>(SchProp::LibReference), wanted)) {
            found = c.get();
            break;
        }
    if (!found)
        throw host::HostFailure("The library " + WideToUtf8(doc->FileName()) + " has no component named " +
                                AnsiToUtf8(name));
    if (!noDialog) {
        MessageBoxRequest box;
        box.caption = "Confirm";
        box.text = "Delete the component " + AnsiToUtf8(name) + " from the library?";
        box.type = mtConfirmation;
        box.buttons = mbYesNo;
        box.defaultButton = mbYes;
        // An answer other than yes, a closed box included, ends the process with the library
        // unchanged and not marked as modified.
        if (ShowMessageBox(box) != mrYes) return;
    }
    found->Destroy();
    doc->SetModified(-1);
}

void SchServerModule::Zoom(IUnknown* context, char* parameters, int32_t) {
    TParameterList list;
    list.SetState_FromPChar(parameters ? parameters : "");
    SchServerDocument* doc = nullptr;
    AnsiString focus;
    // An empty FocusDoc counts as none given, and then the view in the context or the client's
    // current view decides, without moving the focus.
    if (list.GetState_ParameterAsString("FocusDoc", focus) && !focus.empty()) {
        const WideString wanted = AnsiToWide(focus);
        doc = FindDocument(wanted);
        // If the full path finds nothing, the file name part alone is compared, ignoring case.
        // When open documents in different folders share a name, the one created first is taken.
        if (!doc)
            for (SchServerDocument* d : documents_)
                if (host::SameNoCase(host::FileNamePart(d->FileName()), host::FileNamePart(wanted))) {
                    doc = d;
                    break;
                }
        if (!doc) throw host::HostFailure("SCH:Zoom: no schematic document " + AnsiToUtf8(focus) + " is open");
        doc->Focus();
    } else {
        doc = CurrentDocument(context);
        if (!doc) throw host::HostFailure("SCH:Zoom: there is no current schematic document");
    }
    // What the view shows is what the last zoom asked for.
    list.RemoveParameter("FocusDoc");
    // FocusDoc has served its purpose and is left out of what the view keeps. The other parameters
    // go to the first view; a document without views is passed over silently.
    if (!doc->Views().empty()) doc->Views().front()->SetParameters(AnsiToWide(list.GetState_ToString()));
}

}  // namespace sch

// ---------------------------------------------------------------------------
// The library's entry

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    return host::HostCall("ServerFactory", [&] {
        // Checked before the first write through the pointer. The result is then cleared, so a
        // failure further on leaves the caller with null.
        if (!module) throw host::HostFailure("ServerFactory needs a place for the module");
        *module = nullptr;
        // Held by a counted pointer until the end, so an exception while the kinds are being
        // registered releases the module. detach then passes that one reference on to the caller.
        ComPtr<sch::SchServerModule> m(new sch::SchServerModule(client));
        // Tells the host which document kinds this server makes, the same two that NewDocument
        // accepts. Without a current host this step is skipped and the module is still returned.
        if (host::Host* h = host::CurrentHost()) h->ServeKinds(u"SCH", {u"SCH", u"SCHLIB"});
        *module = static_cast<IServerModule*>(m.detach());
    });
}
