// The importer files of the PADS Logic libraries: a CAE decal library (its
// decal names serve the part-type libraries) and a part-type library, which
// becomes one host schematic library of the parts whose gate decals the
// chosen decal libraries hold.
#pragma once

#include <memory>
#include <vector>

#include "PadsLibPartDef.h"
#include "PadsLoad.h"

struct ISch_Lib;

class TPADS_SchDecalLibFile : public TPADSFile {
    QUORIN_ADAPTED_CLASS(TPADS_SchDecalLibFile, TPADSFile)
public:
    explicit TPADS_SchDecalLibFile(const AnsiString& fileName);
    // Nothing to confirm: a decal library has no options.
    bool IsValid() override { return true; }
    // Collects the names of the file's decals.
    void Analyze(IHandler_Status* status) override;
    // A decal library alone makes no document.
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {}

    TStringList DecalNames;  // sorted
};

class TPADS_PartLibFile : public TPADSFile {
    QUORIN_ADAPTED_CLASS(TPADS_PartLibFile, TPADSFile)
public:
    explicit TPADS_PartLibFile(const AnsiString& fileName);
    ~TPADS_PartLibFile() override;
    bool IsValid() override { return true; }
    // Reads the part types, collects their gate decals and, against the
    // decal library files, the parts that can be built. Without decal
    // library files given, the CAE decal libraries beside the file are used
    // (those of its own base name, else every one in its folder).
    void Analyze(IHandler_Status* status) override;
    // Writes "<name>.SchLib" with one component per buildable part. Without
    // a decal library given, the decal files of the analysis and the host's
    // default pin decals are merged for it.
    void Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                IProject* project) override;

    // Each part name with the first decal name of each of its gates; a part
    // without any, or of a name met before, is left out.
    void CollectPartDecals(const TPadsLibPartDefList& loadedParts);
    // The parts whose every gate decal some decal library file holds; the
    // output name when there is one.
    void FindImportableParts();
    void SelectComponent(ISch_Lib* library, const AnsiString& name);
    bool BuildComponents(IHandler_Status* status, TPadsLibPartDefList& loadedParts, ISch_Lib* library,
                         ILogSection* log);
    AnsiString OutputName() const;
    // The decal library files found beside the file (owned).
    const std::vector<std::unique_ptr<TPADS_SchDecalLibFile>>& DecalFilesBeside() const { return ownDecalFiles_; }

    struct TPartDecals {
        AnsiString Name;
        std::vector<AnsiString> DecalNames;
    };
    std::vector<TPartDecals> Parts;  // in name order
    TStringList ImportableParts;  // sorted
    // Borrowed from the caller for the import and the analysis.
    TPadsSchDecalLibrary* DecalLibrary = nullptr;
    const std::vector<TPADS_SchDecalLibFile*>* DecalLibraryFiles = nullptr;

private:
    void FindDecalFilesBeside();
    std::vector<std::unique_ptr<TPADS_SchDecalLibFile>> ownDecalFiles_;
    std::vector<TPADS_SchDecalLibFile*> ownDecalFilePointers_;
};

// The part-type libraries of a CAE decal library's folder that draw with it
// when imported (see TPADS_PartLibFile::Analyze), in name order.
std::vector<AnsiString> PartTypeLibrariesUsing(const AnsiString& decalLibrary);
// Why a CAE decal library given alone is not imported, and which file of its
// folder to import in its place.
AnsiString CaeDecalLibraryRefusal(const AnsiString& decalLibrary);

// The host's default pin decals: "DefaultPadsPinDecals.c" of the System
// folder.
AnsiString DefaultPadsPinDecalsFile();
// Loads the decal files and the default pin decals into library (each list
// owned by it); false with an error line when one cannot be read.
bool MergeDecalLibraries(const std::vector<AnsiString>& files, TPadsSchDecalLibrary& library, ILogSection* log);
