/*
 * Lets the host create, save, open and compile workspace documents. The constructor registers the
 * server with the single Workspace and ties three named processes to private methods, which read
 * their parameter text and report trouble by throwing HostFailure. Saving settles on one document
 * and one target path before SaveDocumentTo changes anything. Opening hands project kinds to the
 * Workspace and other kinds to the host's client, while compiling takes its projects from the
 * Workspace. The Workspace keeps a plain pointer back to the server, so the destructor has to
 * withdraw it.
 */
#include "HearthServer.h"

#include "HearthCommon.h"
#include "HearthDatabaseLib.h"
#include "HearthOutputJob.h"
#include "HearthParameters.h"
#include "HearthProject.h"
#include "HearthWorkspace.h"
#include "HostApi.h"
#include "HostDocumentLock.h"
#include "HostErrors.h"
#include "HostText.h"
#include "WinFiles.h"

namespace hearth {
namespace {

using host::HostFailure;
using host::OleCheckHost;
using host::SameNoCase;

// Case is ignored, so a kind spelled "PcbProject" matches PCBPROJECT; the overload below does the
// same for narrow parameter values.
bool Is(const WideString& a, const char16_t* b) { return SameNoCase(a, WideString(b)); }
bool Is(const std::string& a, const char* b) { return SameNoCase(a, std::string(b)); }

// Throws when no host is current, so callers need no test of their own for that case.
IClient* TheClient() {
    host::Host* h = host::CurrentHost();
    if (!h) throw HostFailure("The workspace runs without a host");
    return h->Client();
}

// The document a process acts on: the one of its context (a view or a
// document), else the one of the host's current view.
ComPtr<IServerDocument> DocumentOf(IUnknown* context) {
    // A context that is neither a document nor a view with an owner document is no error: control
    // falls through to the host's current view.
    if (context) {
        ComPtr<IServerDocument> doc;
        context->QueryInterface(IServerDocument::IID, doc.put_void());
        if (doc) return doc;
        ComPtr<IServerDocumentView> view;
        context->QueryInterface(IServerDocumentView::IID, view.put_void());
        if (view) {
            IServerDocument* raw = nullptr;
            OleCheckHost(view->GetOwnerDocument(raw), "The view has no document");
            // attach takes over the reference that came with the raw pointer; adding another one
            // here would keep the document alive for good.
            if (raw) return ComPtr<IServerDocument>::attach(raw);
        }
    }
    IServerDocumentView* rawView = nullptr;
    OleCheckHost(TheClient()->GetCurrentView(rawView), "The host has no current view");
    ComPtr<IServerDocumentView> view = ComPtr<IServerDocumentView>::attach(rawView);
    // Having no current view gives a null result rather than an exception, and SaveObject turns
    // that into its own message.
    if (!view) return nullptr;
    IServerDocument* raw = nullptr;
    OleCheckHost(view->GetOwnerDocument(raw), "The current view has no document");
    return ComPtr<IServerDocument>::attach(raw);
}

bool IsFolder(const std::string& path) { return !path.empty() && DirectoryExists(path); }

// Writes a document to path through its own file form; refuses a file that
// another host holds, and a path that is not a full one in an existing folder.
void SaveDocumentTo(IServerDocument* document, const std::string& path, const std::string& format, bool rename) {
    WideString kind;
    document->GetKind(kind);
    // An empty name and a relative one such as "Board1" both stop here, before the document or the
    // disk is changed.
    if (path.empty() || path[0] != '/')
        throw HostFailure("The " + ToUtf8(kind) + " document \"" + AnsiToUtf8(path) +
                          "\" has no full file name to be saved under");
    if (!IsFolder(FolderOf(path)))
        throw HostFailure("Cannot save " + AnsiToUtf8(path) + ": the folder does not exist");
    host::LockHolder holder;
    if (host::IsLockedByAnother(path, holder))
        throw HostFailure(AnsiToUtf8(host::FileNamePart(path)) + " is used by " + holder.user + " on " +
                          holder.computer + ". Your changes were not saved.");
    ComPtr<host::IHostDocumentFile> file;
    document->QueryInterface(host::IHostDocumentFile::IID, file.put_void());
    if (!file) throw HostFailure("Documents of the kind " + ToUtf8(kind) + " cannot be saved");
    // An empty format leaves the document's present one alone. Otherwise it must be set before
    // SaveToFile, which is given only a path.
    if (!format.empty()) {
        int32_t unused = 0;
        OleCheckHost(document->SetFileFormat(AnsiToWide(format), unused), "Cannot set the file format");
    }
    const WideString widePath = AnsiToWide(path);
    OleCheckHost(file->SaveToFile(widePath), "Cannot save " + AnsiToUtf8(path));
    // The new name is taken only after the write has succeeded, so a failed SaveAs leaves the
    // document under its old name.
    if (rename) OleCheckHost(document->SetFileName(widePath), "Cannot rename the document");
    OleCheckHost(document->SetModified(0), "Cannot mark the document saved");
    // The host holds the lock of every file it has open; the folder of a new
    // document may only exist now.
    WideString current;
    document->GetFileName(current);
    // Not true after SaveCopyAs to another path, where the document still has its own name.
    if (current == widePath) document->SetFileName(widePath);
}

}  // namespace

// NewDocument has a branch for each of these kinds; one added here without a branch there would
// yield a null document.
const std::vector<WideString>& HearthServer::Kinds() {
    static const std::vector<WideString> kinds{u"PCBPROJECT", u"INTEGRATEDLIBRARY", u"OUTPUTJOB", u"DATABASELIB",
                                              u"DATABASE"};
    return kinds;
}

// Instance makes the workspace if there is none yet. The process handlers capture this, so they
// must not run once the server is gone.
HearthServer::HearthServer(IClient* client) : HostServerModule(u"Hearth", client) {
    Workspace::Instance().SetServer(this);
    AddProcess("SaveObject", [this](IUnknown* context, char* parameters, int32_t) { SaveObject(context, parameters); });
    AddProcess("OpenObject", [this](IUnknown*, char* parameters, int32_t) { OpenObject(parameters); });
    AddProcess("Compile", [this](IUnknown*, char* parameters, int32_t) { CompileObject(parameters); });
}

// Existing is used rather than Instance so that unloading cannot make a new workspace. Only the
// server still registered clears the pointers, and the focus goes too because it is an uncounted
// pointer to a project.
HearthServer::~HearthServer() {
    if (Workspace* w = Workspace::Existing(); w && w->Server() == this) {
        w->Focus(nullptr);
        w->SetServer(nullptr);
    }
}

HRESULT HearthServer::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // The cast selects the IHearthServer base among the two, and AddRef pays for the pointer that
    // the caller must later release.
    if (iid == IHearthServer::IID) {
        *out = static_cast<IHearthServer*>(this);
        AddRef();
        return S_OK;
    }
    return HostServerModule::QueryInterface(iid, out);
}

// The kind is matched in any case, but the document gets the fixed capital spelling, so
// "OutputJob" still makes a document of kind OUTPUTJOB. An unknown kind returns null instead of
// throwing.
ComPtr<IServerDocument> HearthServer::NewDocument(const WideString& kind, const WideString& fileName) {
    host::HostDocument* doc = nullptr;
    WideString viewName;
    if (Is(kind, u"PCBPROJECT") || Is(kind, u"INTEGRATEDLIBRARY")) {
        doc = new ProjectDocument(this, Is(kind, u"PCBPROJECT") ? u"PCBPROJECT" : u"INTEGRATEDLIBRARY", fileName);
        viewName = u"Project";
    } else if (Is(kind, u"OUTPUTJOB")) {
        doc = new OutputJobDocument(this, u"OUTPUTJOB", fileName);
        viewName = u"OutputJob";
    } else if (Is(kind, u"DATABASELIB")) {
        doc = new DatabaseLibDocument(this, u"DATABASELIB", fileName);
        viewName = u"DatabaseLibrary";
    } else if (Is(kind, u"DATABASE")) {
        doc = new DatabaseFileDocument(this, u"DATABASE", fileName);
        viewName = u"Database";
    } else {
        return nullptr;
    }
    // The counted pointer takes the document before AddView, so it has an owner while its view is
    // being made.
    ComPtr<IServerDocument> result(static_cast<IServerDocument*>(doc));
    doc->AddView(viewName);
    return result;
}

// Searches the open documents only and opens nothing. A document with the right name but no
// IOutputJob is passed over, and without a match job stays null without a failure being raised.
HRESULT HearthServer::GetOutputJob(const WideString& path, IOutputJob*& job) {
    job = nullptr;
    return host::HostCall("IHearthServer.GetOutputJob", [&] {
        for (const auto& d : Documents()) {
            WideString name;
            d->GetFileName(name);
            if (!SameNoCase(name, path)) continue;
            ComPtr<IOutputJob> found;
            d->QueryInterface(IOutputJob::IID, found.put_void());
            if (found) {
                job = found.detach();
                return;
            }
        }
    });
}

// The service is the workspace's own message log, so texts sent through it join the list that
// GetMessage reads.
HRESULT HearthServer::GetMessageService(IHearthMessageService*& service) {
    service = nullptr;
    ComOut(&service, static_cast<IHearthMessageService*>(&Workspace::Instance().Messages()));
    return S_OK;
}

// SaveMode: "Standard" saves under the document's own name, "SaveAs" under
// FileName (the document takes that name), "SaveCopyAs" writes a copy to
// FileName. ObjectKind: "Document" (the context's or the current one) or
// "Project" (the focused project). FileFormat: kept by the document.
void HearthServer::SaveObject(IUnknown* context, const char* parameters) {
    const Parameters p(parameters);
    const std::string mode = p.Value("SaveMode", "Standard");
    const std::string objectKind = p.Value("ObjectKind", "Document");
    const std::string format = p.Value("FileFormat");
    // An empty mode counts as Standard, while an empty objectKind ends in the exception further
    // down.
    const bool standard = mode.empty() || Is(mode, "Standard");
    if (!standard && !Is(mode, "SaveAs") && !Is(mode, "SaveCopyAs"))
        throw HostFailure("Unknown SaveMode \"" + mode + "\" (Standard, SaveAs or SaveCopyAs)");
    std::string target;
    // For Standard the target stays empty here and is filled from the document's own name once the
    // document is known.
    if (!standard && (!p.Get("FileName", target) || target.empty()))
        throw HostFailure("SaveMode " + mode + " needs a FileName");

    ComPtr<IServerDocument> document;
    if (Is(objectKind, "Project")) {
        ProjectDocument* project = Workspace::Instance().Focused();
        if (!project) throw HostFailure("There is no focused project to save");
        document = static_cast<IServerDocument*>(project);
    } else if (Is(objectKind, "Document")) {
        document = DocumentOf(context);
        if (!document) throw HostFailure("There is no document to save");
    } else {
        throw HostFailure("Unknown ObjectKind \"" + objectKind + "\" (Document or Project)");
    }
    if (standard) {
        WideString name;
        OleCheckHost(document->GetFileName(name), "The document has no file name");
        target = WideToAnsiString(name);
    }
    // Only SaveAs renames: with SaveCopyAs and FileName "/out/b.prj" the file is written there and
    // the document keeps its name.
    SaveDocumentTo(document.get(), target, format, Is(mode, "SaveAs"));
}

// Opens a file by its kind: a project into the workspace, any other document
// in the host, and shows it.
void HearthServer::OpenObject(const char* parameters) {
    const Parameters p(parameters);
    const std::string fileName = p.Value("FileName");
    if (fileName.empty()) throw HostFailure("OpenObject needs a FileName");
    if (!FileExists(fileName)) throw HostFailure("Cannot open " + AnsiToUtf8(fileName) + ": the file does not exist");
    const WideString path = AnsiToWide(fileName);
    IClient* client = TheClient();
    WideString kind;
    OleCheckHost(client->GetDocumentKindOfFile(path, kind), "Cannot tell the kind of the file");
    if (kind.empty()) throw HostFailure("The host has no document kind for " + AnsiToUtf8(fileName));
    // Projects go through the workspace so that one already open is reused and takes the focus;
    // the mode 1 passed below also shows it.
    if (Is(kind, u"PCBPROJECT") || Is(kind, u"INTEGRATEDLIBRARY")) {
        IProject* raw = nullptr;
        OleCheckHost(Workspace::Instance().OpenProjectByPath(path, 1, raw), "Cannot open the project");
        ComPtr<IProject> project = ComPtr<IProject>::attach(raw);
        // OpenProjectByPath can return without a project and without raising a failure when the
        // host opened nothing, so that case is caught here.
        if (!project) throw HostFailure("Cannot open the project " + AnsiToUtf8(fileName));
        return;
    }
    IServerDocument* raw = nullptr;
    OleCheckHost(client->OpenDocument(kind, path, raw), "Cannot open " + AnsiToUtf8(fileName));
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    if (!document) throw HostFailure("Cannot open " + AnsiToUtf8(fileName) + " as a document of the kind " + ToUtf8(kind));
    OleCheckHost(client->ShowDocument(document.get()), "Cannot show " + AnsiToUtf8(fileName));
}

// ObjectKind "Project" (or none) compiles the focused project, "All" every
// open project.
void HearthServer::CompileObject(const char* parameters) {
    const Parameters p(parameters);
    const std::string objectKind = p.Value("ObjectKind", "Project");
    std::vector<ProjectDocument*> projects;
    if (Is(objectKind, "All")) {
        // With no project open the list is empty and the process ends quietly, whereas "Project"
        // without a focused project throws.
        projects = Workspace::Instance().Projects();
    } else if (Is(objectKind, "Project") || objectKind.empty()) {
        if (ProjectDocument* focused = Workspace::Instance().Focused()) projects.push_back(focused);
        if (projects.empty()) throw HostFailure("There is no focused project to compile");
    } else {
        throw HostFailure("Unknown ObjectKind \"" + objectKind + "\" (Project or All)");
    }
    // A failure leaves the loop at once: if the second of three projects cannot be compiled, the
    // third is not tried.
    for (ProjectDocument* project : projects) {
        int32_t unused = 0;
        OleCheckHost(project->Compile(unused), "Cannot compile " + ToUtf8(project->FileName()));
    }
}

}  // namespace hearth
