// The base of everything an importer hands out, and the document routines
// with which every importer writes its results: the "Imported <name>"
// output folders, empty files that do not trample on documents another
// user holds, saving and compiling a host project, string lists, the folder
// files share, and the words for a failure that was caught.
#pragma once

#include <cstdint>
#include <exception>

#include "AbstractObject.h"
#include "Classes.h"
#include "RT_DocumentUtils.h"  // CreateEmptyFile
#include "RT_Importer.h"

class TImporterObject : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TImporterObject, TAdaptedObject)
};

// The adapter of an importer object. I is IImporterObject or an interface
// derived from it, so that a format's adapters form one chain of interfaces.
template <class I = IImporterObject>
class TImporterObjectAdapterT : public TAdapterObject, public I {
public:
    using TAdapterObject::TAdapterObject;
    QUORIN_ADAPTER_INTERFACES(TAdapterObject, IImporterObject)

    // The address of the adapted object, after the validity check.
    HRESULT GetObject(void*& object) override {
        object = nullptr;
        return Guarded([&] { object = static_cast<TImporterObject*>(Object); });
    }
};
using TImporterObjectAdapter = TImporterObjectAdapterT<IImporterObject>;

// The first free folder of the series Imported <name>, Imported (1) <name>,
// Imported (2) <name>, ... in baseFolder (with reuse: Imported <name>
// whether it exists or not), made when it does not exist. A folder that
// cannot be made is not reported: writing into it fails later. Answered
// without a trailing separator.
void CreateImportedFolder(const AnsiString& baseFolder, const AnsiString& name, bool reuse, AnsiString& folder);
AnsiString CreateImportedFolder(const AnsiString& baseFolder, const AnsiString& name, bool reuse);

// Nothing for nil or a project without a host document; otherwise marks
// the project's document, readies the project for the workspace's save and
// runs "Hearth:SaveObject" (SaveMode=Standard, ObjectKind=Project, no
// FileFormat).
void SaveProjectDocument(IProject* project, bool modified);
// The project's compile operation (a library package becomes an integrated
// library); a failure raises.
void CompileProject(IProject* project);

// A new string list with those settings; the caller owns it.
TStringList* CreateSortedStringList(bool sorted, TDuplicates duplicates);

// The folder of the first of files (paths) when every file lies in it
// (letter case ignored), else empty; withDelimiter: the folder ends with its
// path delimiter.
AnsiString CommonFolder(const TStrings& files, bool withDelimiter);

// What a caught failure says, for a message or the log: the exception's
// message, the standard exception's text, or "unknown failure" for anything
// else thrown.
AnsiString FailureReason(std::exception_ptr failure);
