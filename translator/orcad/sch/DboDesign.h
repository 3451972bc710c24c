// The in-memory image of one Capture database file, a design (.DSN) or a
// library (.OLB): its header record and the top-level layout of the file.
#pragma once

#include "DboCache.h"
#include "DboLibObjects.h"
#include "DboPageObjects.h"
#include "DboSymbols.h"
#include "ImporterStatusIntf.h"

extern const char kDboDesignIdentifier[32];
extern const char kDboLibraryIdentifier[32];

// The header, stream "Library".
class TDboLib : public TDboBaseLib {
public:
    // Sets the process-wide OrcadVersion to 0x10001.
    explicit TDboLib(TDboBaseDesign* design);
    DBO_CLASS(TDboLib)

    virtual bool IsValid() const;
    bool IsDesign() const;
    bool IsLibrary() const;
    void SetIdentifier(const char (&text)[32]);
    // The version this header was read with or created for.
    int32_t GetVersion() const { return FVersion; }

    uint8_t Identifier[32] = {};
    int32_t Time1 = 0;
    int32_t Time2 = 0;
    int32_t Unknown = 0;
    uint8_t UnknownV7[42] = {};
    uint8_t UnknownV9[16] = {};
    uint8_t UnknownData[156] = {};
    uint8_t UnknownByte = 0;
    int32_t Unknown1 = 0;
    int32_t Unknown2 = 0;
    AnsiString RootViewName;

protected:
    void Fields(TDboFields& f) override;

private:
    int32_t FVersion;
};

class TDboDesign : public TDboBaseDesign {
public:
    // parentLog and status may be absent. The header takes the library
    // identifier for a file name ending in ".OLB" (any case), else the
    // design's.
    TDboDesign(const AnsiString& fileName, ILogSection* parentLog = nullptr, int progressRange = 0,
               IHandler_Status* status = nullptr);
    ~TDboDesign() override;

    void GetDefaultLibraryPath(AnsiString& path) const override;
    using TDboBaseDesign::GetDefaultLibraryPath;
    // Reads the file; quick reads the header and cache only. The result is
    // whether the cache could be read.
    bool Load(bool quick) override;
    // Creates the file anew and writes everything; the file is complete or
    // not written at all, and a failure raises EDboFileIO.
    void Save() override;
    bool IsValid() const override { return GetLib()->IsValid(); }

    TDboLib* GetLib() const { return static_cast<TDboLib*>(FLib.get()); }

    void AddComponent(TDboLibComponent* component) { FComponents.Add(component); }
    int GetComponentCount() const { return FComponents.GetCount(); }
    TDboLibComponent* GetComponent(int index) const { return FComponents.Get(index); }
    void AddView(TDboViewDirEntry* view) { FViews.Add(view); }
    int GetViewCount() const { return FViews.GetCount(); }
    TDboViewDirEntry* GetView(int index) const { return FViews.Get(index); }
    // Appends the symbol and its symbol-directory entry.
    void AddSymbol(TDboLibSymbol* symbol);
    int GetSymbolCount() const { return FSymbols.GetCount(); }
    TDboLibSymbol* GetSymbol(int index) const { return FSymbols.GetSymbol(index); }

    TDboLibComponent* FindComponent(const AnsiString& name) const;
    TDboLibBaseView* FindView(const AnsiString& name, const AnsiString& libraryPath) const;
    TDboHierarchy* FindHierarchy() const;
    void ResolveComponentName(const AnsiString& partName, const AnsiString& libraryPath, AnsiString& name) const;

    TDboLibPkgDirEntryList& GetPackageDirectory() { return FPackageDir; }
    TDboLibSymbolDirList& GetSymbolDirectory() { return FSymbolDir; }
    TDboViewDirEntryList& GetViewDirectory() { return FViews; }
    ILogSection* GetMessageLog() const { return FLog.get(); }

    // The whole design as indented text: header, components, symbols,
    // directories and views.
    void Dump(TDumpWriter& writer);

private:
    void StepProgress(int& steps);
    void TakeCache(TDboCache& cache);
    void ReadPackages();
    void ReadSymbols();
    void SaveContents();

    TDboSimpleObjectList<TDboLibComponent> FComponents;
    TDboLibPkgDirEntryList FPackageDir;
    TDboLibSymbolList FSymbols;
    TDboLibSymbolDirList FSymbolDir;
    TDboViewDirEntryList FViews;
    ComPtr<ILogSection> FLog;
    ComPtr<IHandler_Status> FStatus;
    int FProgressRange;
};
