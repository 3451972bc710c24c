// The host steps an importer repeats when it writes its results: remember
// and reopen the target project, open or create a host document for a file,
// save a document through the host, delete a component from a schematic
// library, make a name unique, and make an empty file in place of another.
#pragma once

#include "ComBase.h"
#include "WinStrings.h"

struct IProject;
struct IServerDocument;
struct ISch_Lib;
class TStringList;
class TControl;
class TPopupMenu;
class TdxTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
struct TPoint;

// ---------------------------------------------------------------------------
// The target project: one file name per library, empty when none is
// remembered; cleared when the library is unloaded.

// Remembers the project's file name, or forgets it for nil.
void SetTargetProjectFromDocument(IProject* project);
// The workspace's project of the remembered name, opened when it is not
// open; nil when no name is remembered or there is no workspace.
ComPtr<IProject> GetTargetProject();
// Remembers the name and answers its project; a project that cannot be
// found or opened leaves no name behind.
ComPtr<IProject> OpenTargetProject(const AnsiString& fileName);
AnsiString GetTargetProjectFileName();

// ---------------------------------------------------------------------------
// Documents.

// Marks the document modified (or not), shows and focuses it and runs
// "Hearth:SaveObject" with SaveMode=Standard, ObjectKind=Document and
// FileFormat=fileFormat. Nothing for nil.
void SaveDocumentAs(IServerDocument* document, bool modified, const AnsiString& fileFormat);
// Without forceNew, an existing file is opened as a document of the kind.
// Otherwise a document open on the path is closed, a new document of the
// kind is made, shown and given the path, an empty file replaces the file
// there and the new document is saved once. document is nil when the host
// makes none.
void OpenOrCreateDocument(const AnsiString& fileName, const AnsiString& kind, const AnsiString& fileFormat,
                          ComPtr<IServerDocument>& document, bool forceNew);
// Runs "SCH:DeleteComponentFromLibrary" (Name, NoDialog=True) on the host
// document open on the library file, with the name's "|" and "=" escaped.
// Answers false, and runs nothing, when no host document has that file: the
// process would otherwise act on whichever library is current.
bool DeleteComponentFromLibrary(const AnsiString& libraryFileName, const AnsiString& componentName);
// The same for the library's own file; false for nil.
bool DeleteComponentFromLibrary(ISch_Lib* library, const AnsiString& componentName);

// ---------------------------------------------------------------------------
// Names and files.

// The base name when the list does not hold it, else the first free one of
// base_1, base_2, ... (looked up with the list's own find, so its case rule
// applies). add puts the result into the list.
AnsiString MakeUniqueName(TStringList& names, const AnsiString& baseName, bool add);
// The last folder of a path; one trailing separator is dropped first.
AnsiString ExtractLastFolderName(const AnsiString& path);

// Without overwrite an existing file is kept (true). Otherwise an empty file
// is written beside the file under a fresh temporary name and moved onto it
// with ReplaceFileCheckingOwnership, whose answer this is; the temporary file
// is gone afterwards either way.
bool CreateEmptyFile(const AnsiString& fileName, bool overwrite);

// Unit shut-down: forgets the target project.
void FinalizeDocumentUtilsUnit();

// ---------------------------------------------------------------------------
// Tree lists and menus of the wizards and options pages.

// Shows the text of the node under the mouse point (tree list client
// coordinates) in the column as the tree list's hint, at once; without a node
// the hint is cleared. Nothing happens when the point equals the last point,
// which it updates otherwise.
void TreeListShowCellHint(const TPoint& mouse, TPoint& lastPoint, TdxTreeList* tree, TdxTreeListColumn* column);
// Pops the menu up at the screen position of the button's bottom-left corner.
void PopupMenuBelowButton(TControl* button, TPopupMenu* menu);
// The node under the point where the tree list's popup menu last popped up;
// nullptr when the tree list has no popup menu or no node lies there.
TdxTreeListNode* NodeAtPopupPoint(TdxTreeList* tree);
