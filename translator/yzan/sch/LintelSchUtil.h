// The loader inside a host project: making the project (or taking the given
// one), creating each document as a file of the project's folder, saving
// documents and the project through the host's save command, zooming and
// refreshing views, the host status bar, the scratch label that texts are
// measured with, and the small text helpers of the loader.
//
// Files: a document or project is never written over a file this import did
// not create; such a target gets a free name "<base> (n)<extension>" and the
// change is noted in the import's log.
#pragma once

#include <cstdint>
#include <vector>

#include "ComBase.h"
#include "SchInterfaces.h"
#include "SysUtils.h"
#include "WinStrings.h"

struct IProject;
struct IServerDocument;

namespace lintel {

// The unit's exception: raised by document creation.
class EApiErr : public Exception {
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------------------
// Loader status (host status bar).
void BeginLoaderStatus();
void SetLoaderStatusText(const AnsiString& text);
void EndLoaderStatus();

// ---------------------------------------------------------------------------
// Project and documents.

// The workspace's project of the loader's ProjectPath, nil when none.
ComPtr<IProject> CurrentProject();
void CreateProjectForImport(const AnsiString& fileName, const AnsiString& outputDirectory);
void FinishImport(const AnsiString& fileName);
// Takes the schematic library this import made out of the project, closes it
// and deletes its file; a library the user had is never touched.
void RemoveCreatedLibrary(IProject* project);
// The first "SCHLIB" document of the project, empty when none.
AnsiString FindProjectLibraryDocument();
// Creates Name in ProjectDir (kinds "SCH", "SCHLIB", or any other such as
// "LOG"), adds it to the project and, for the two schematic kinds, opens it.
void CreateDocument(const AnsiString& name, const AnsiString& kind, AnsiString& path,
                    ComPtr<IServerDocument>& document);
bool CreateEmptyDocumentFile(const AnsiString& path);
// The file a new document of that name gets: folder + name, or a free
// "<base> (n)<extension>" when a file is there that this import did not make.
// With note set, a changed name is noted for the log.
AnsiString ImportTargetPath(const AnsiString& folder, const AnsiString& name, bool note = true);
// Whether this import made the file (case of the name kept).
bool CreatedByThisImport(const AnsiString& path);
void ForgetCreatedFiles();

void SaveDocument(IServerDocument* document, bool modified, const AnsiString& format);
void SaveDocumentBinary(ISch_Document* document, bool modified);
void SaveProject(IProject* project, bool modified);
// The host document that holds the schematic document's file; nil when none.
ComPtr<IServerDocument> HostDocumentOf(ISch_Document* document);
void RefreshDocumentViews(ISch_Document* document);
void ZoomDocument(ISch_Document* document, int32_t zoom);
int32_t DocumentPixelsPerInch(IServerDocument* document);

// Notes for the import's log written before its sections exist.
std::vector<AnsiString>& PendingLogNotes();

// The host client's import bracket; nothing when the host has none.
void NotifyImportBegins();
void NotifyImportEnds();
void CreateScratchLabel();
void DestroyScratchLabel();
// The bracket with the scratch label inside it, for one scope.
class TImportScope {
public:
    TImportScope() {
        NotifyImportBegins();
        CreateScratchLabel();
    }
    ~TImportScope() {
        DestroyScratchLabel();
        NotifyImportEnds();
    }
    TImportScope(const TImportScope&) = delete;
    TImportScope& operator=(const TImportScope&) = delete;
};

// ---------------------------------------------------------------------------
// Scratch label.
ComPtr<ISch_Label>& ScratchLabel();
void CreateScratchLabel();
void DestroyScratchLabel();

// ---------------------------------------------------------------------------
// Text helpers.

class TStringTokenizer {
public:
    TStringTokenizer(const AnsiString& delimiters, const AnsiString& text);
    void SetText(const AnsiString& text);
    bool NextToken();
    const AnsiString& Token() const { return token_; }
    int32_t CountTokens() const;
    bool IsDelimiter(char c) const { return delimiters_.find(c) != AnsiString::npos; }
    int32_t TokenCount() const { return tokenCount_; }
    int32_t TokenNumber() const { return tokenNumber_; }

private:
    AnsiString text_;
    AnsiString token_;
    int32_t offset_ = 0;
    int32_t length_ = 0;
    AnsiString delimiters_;
    int32_t tokenCount_ = 0;
    int32_t tokenNumber_ = 0;
};

bool IsIdentifier(const AnsiString& text);
void ReplaceFirstNoCase(AnsiString& text, const AnsiString& pattern, const AnsiString& replacement);
void SetStringParameter(AnsiString& paramText, const AnsiString& name, const AnsiString& value);
bool IsSimParameterName(const AnsiString& name);
extern const char* const cSimParameterNames[22];
AnsiString DefaultModelPath();
AnsiString ExpandModelPath(const AnsiString& text);

}  // namespace lintel
