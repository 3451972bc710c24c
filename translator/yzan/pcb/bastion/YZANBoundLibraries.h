// The outside libraries the plug-in binds when they are there: the Y-ZAN
// schematic loader (Lintel) and the binary-to-ASCII converter (YzanB2A).
// Both are loaded by absolute path from the host's System folder only, never
// through the current folder or the search path, so that a library planted
// elsewhere is never loaded into the host. Their absence disables schematic
// files and binary files and nothing else.
#pragma once

#include <cstdint>

#include "DynLib.h"
#include "RT_Importer_YZAN.h"
#include "WinStrings.h"

class TYZANBoundLibraries {
public:
    // Looks in the host's System folder (or the folder given, for tests).
    explicit TYZANBoundLibraries(const AnsiString& systemFolder);
    ~TYZANBoundLibraries();
    TYZANBoundLibraries(const TYZANBoundLibraries&) = delete;
    TYZANBoundLibraries& operator=(const TYZANBoundLibraries&) = delete;

    bool ConverterBound() const { return GetYzanFileInfo && TranslateBinToAscii; }
    bool SchematicLoaderBound() const { return SchematicLoader != nullptr; }

    // The converter's answer for a file: false when it is not bound, fails,
    // or gives a type or format outside the known ones. Types 1 and 2 are PCB
    // designs, 3 schematics, 6 libraries, 7 netlists; formats 1 binary, 2
    // ASCII.
    bool BinaryFileInfo(const AnsiString& fileName, uint8_t& kind, uint8_t& format) const;
    // True only when the converter is bound and answers 0.
    bool Translate(const AnsiString& source, const AnsiString& destination) const;

    using TGetYzanFileInfo = int32_t (*)(const char* fileName, int32_t* fileType, int32_t* fileFormat);
    using TTranslateBinToAscii = int32_t (*)(const char* source, const char* destination);
    // The schematic loader's exports; each is nil when it is not exported.
    using TIsValidSCHDesign = bool (*)(const WideChar* fileName);
    using TConstructAsciiFile = void (*)(IYZANImporter_AsciiFile** file, const WideChar* fileName);
    using TDestroyAsciiFile = void (*)(IYZANImporter_AsciiFile** file);
    using TObjectSupports = bool (*)(void* object, const GUID* iid, IUnknown** intf);
    using TSCHLIB_RunImport = void (*)(IYZANImporter_AsciiFile* file, IHandler_Status* status, IProject* project,
                                       const WideChar* folder, IYZANImporter_LogSection* logSection);
    // Fills the symbol examples it finds for a library and sets their flags.
    using TSCHLIB_GetExamples = void (*)(IYZANImporter_AsciiFile* file, IHandler_Status* status, bool* found1,
                                         IYZANImporter_SCHExample* example1, bool* found2,
                                         IYZANImporter_SCHExample* example2, bool* found3,
                                         IYZANImporter_SCHExample* example3);

    // The schematic side of a library import; nothing without the loader.
    // Empty, or why the loader's build of the symbols stopped.
    AnsiString RunSchematicLibraryImport(IYZANImporter_AsciiFile* file, IHandler_Status* status, IProject* project,
                                   const AnsiString& folder, IYZANImporter_LogSection* logSection) const;

    HMODULE SchematicLoader = nullptr;
    TIsValidSCHDesign IsValidSCHDesign = nullptr;
    TConstructAsciiFile ConstructAsciiFile = nullptr;
    TDestroyAsciiFile DestroyAsciiFile = nullptr;
    TObjectSupports ObjectSupports = nullptr;
    TSCHLIB_RunImport SCHLIB_RunImport = nullptr;
    TSCHLIB_GetExamples SCHLIB_GetExamples = nullptr;
    HMODULE Converter = nullptr;
    TGetYzanFileInfo GetYzanFileInfo = nullptr;
    TTranslateBinToAscii TranslateBinToAscii = nullptr;
};

// The libraries bound by the running server module; nullptr without one.
TYZANBoundLibraries* YZANBoundLibraries();
void SetYZANBoundLibraries(TYZANBoundLibraries* libraries);
