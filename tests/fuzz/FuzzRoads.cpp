// The translation roads that the other targets do not reach, in one program:
// the road is named by FUZZ_ROAD in the environment (each target of the
// build sets it for its replay and its fuzzing run). Every road imports onto
// the host started once from the build's install folder, as `quorin import`
// does:
//   yzan_sch_import          Y-ZAN schematic designs (.SCH) and libraries (.LIA)
//                            built into sheets and schematic libraries
//   yzan_pcb_library_import  Y-ZAN PCB libraries (.lia) built into PCB libraries
//   pads_part_types_import   PADS part-type libraries (.p) translated onto the
//                            CAE decal library of their folder
//   dxdesigner_symbol_import a symbol of a DxDesigner project (the fixture
//                            project's "dual"), through the project import
//   pspice_profile_project   a PSpice simulation profile named by the Capture
//                            project file beside a design, mapped into a host
//                            project's simulation settings
//   pspice_model_project     a PSpice model library in the model folder of the
//                            Capture import's options: the models a design
//                            would ask for (the library's first entries and
//                            one it lacks) cut into a host project's
//                            "PSpice Models" folder and added to the project
//   plinth_library_import    Plexwrighter DEVICE.LIB (beside a sound USER.LIB)
//                            and USER.LIB (beside a sound DEVICE.LIB) built
//                            into schematic libraries and model files
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "FuzzImport.h"
#include "FuzzSupport.h"
#include "OrcadImporterIntf.h"
#include "PSpiceModelImport.h"
#include "PSpiceProfileImport.h"
#include "RT_Workspace.h"
#include "SysUtils.h"
#include "WinFiles.h"

#ifdef FUZZ_PLINTH
#include "Forms.h"
#include "PWFixtureWriter.h"
#include "PW_DataModel.h"
#endif

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// With FUZZ_IMPORT_TRACE set, the roads that do not go through ImportPath
// say on standard error what came of each input too.
void Trace(const std::string& text) {
    static const bool trace = std::getenv("FUZZ_IMPORT_TRACE") != nullptr;
    if (trace) std::fprintf(stderr, "fuzz road: %s\n", text.c_str());
}

std::string Fixture(const std::string& path) { return std::string(QUORIN_FIXTURES_DIR) + "/" + path; }

void YzanSchematic(const uint8_t* data, size_t size) {
    for (const char* name : {"design.SCH", "library.LIA"}) fuzz::ImportBytes("YZAN", "Bastion.IWZ", data, size, name);
}

void YzanPcbLibrary(const uint8_t* data, size_t size) {
    fuzz::ImportBytes("YZAN", "Bastion.IWZ", data, size, "library.lia");
}

void PadsPartTypes(const uint8_t* data, size_t size) {
    const std::string folder = fuzz::FreshFolder("in");
    fs::copy_file(Fixture("pads/cae_decal_library_v4.c"), folder + "library.c");
    Write(folder + "library.p", data, size);
    fuzz::ImportPath("PADS", "Pelmora.IWZ", folder + "library.p");
}

void DxDesignerSymbol(const uint8_t* data, size_t size) {
    const std::string root = fuzz::FreshFolder("project");
    for (const char* name : {"proj1", "proj1lib"})
        fs::copy(Fixture(std::string("dxdesigner/") + name), root + name, fs::copy_options::recursive);
    Write(root + "proj1/sym/dual.1", data, size);
    fuzz::ImportPath("DxDesigner", "Gable.IWZ", root + "proj1");
}

// One host project for the whole run, whose settings each profile rewrites.
IProject* SettingsProject() {
    static ComPtr<IProject> project = [] {
        fuzz::StartImportHost();
        const std::string file = fuzz::FreshFolder("settings") + "Settings.PrjPcb";
        std::ofstream(file, std::ios::binary).flush();
        ComPtr<IWorkspace> workspace = GetWorkspace();
        ComPtr<IProject> opened;
        if (workspace)
            opened = ComFetch<IProject>(
                [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(file), 1, p); });
        if (!opened) {
            std::fprintf(stderr, "fuzz: the settings project did not open\n");
            std::abort();
        }
        return opened;
    }();
    return project.get();
}

void PSpiceProfileProject(const uint8_t* data, size_t size) {
    IProject* project = SettingsProject();
    const std::string folder = fuzz::FreshFolder("design");
    fs::copy_file(Fixture("orcad/profiles/transient/design.opj"), folder + "design.opj");
    Write(folder + "tran.sim", data, size);
    TPSpiceSimulationProfileImportManager manager(folder + "design.DSN", fuzz::NewSinkLogSection().get(), 10,
                                                  nullptr, project);
    manager.AddGlobalParameter("RVAL", "4k7");
    manager.Import();
    ComPtr<IProjectOptions> options =
        ComFetch<IProjectOptions>([&](IProjectOptions*& o) { return project->GetOptionSet(u"QelSimNetlist", o); });
    int32_t count = 0;
    if (options) options->GetCount(count);
    WideString stored;
    for (int32_t i = 0; i < count; ++i)
        if (ComPtr<IProjectOption> o = ComFetch<IProjectOption>([&](IProjectOption*& r) { return options->GetItem(i, r); }))
            o->GetValue(stored);
    Trace("profile: the project's settings hold " + std::to_string(stored.size()) + " characters");
    // The next input starts from no settings.
    if (options && SUCCEEDED(options->BeginAddItem())) options->AddItem(u"OutputConfigurationParameter1", u"");
}

// The Capture import's options as the model import reads them: one model
// folder; nothing else is asked.
class TModelFolderOption : public ComRefCount, public IOrcadImporterOption {
public:
    QUORIN_IUNKNOWN_IMPL(IOrcadImporterOption)
    explicit TModelFolderOption(const std::string& folder) : folder_(AnsiToWide(folder)) {}
    HRESULT GetPSpiceModelDirectoryCount(int32_t& count) override {
        count = 1;
        return S_OK;
    }
    HRESULT GetPSpiceModelDirectory(int32_t index, WideString& folder) override {
        if (index != 0) return E_INVALIDARG;
        folder = folder_;
        return S_OK;
    }
    HRESULT GetStripTitleBlocks(bool&) override { return E_NOTIMPL; }
    HRESULT GetEnabledSCHTitleBlocks(bool&) override { return E_NOTIMPL; }
    HRESULT GetSCHTitleBlockStyle(int32_t&) override { return E_NOTIMPL; }
    HRESULT GetAutopositionParameters(bool&) override { return E_NOTIMPL; }
    HRESULT GetUnmarkManualParameters(bool&) override { return E_NOTIMPL; }
    HRESULT GetPinToPinSpacing(int32_t&) override { return E_NOTIMPL; }
    HRESULT GetResizeSheet(bool&) override { return E_NOTIMPL; }
    HRESULT GetImportJunctionType(uint8_t&) override { return E_NOTIMPL; }
    HRESULT GetConvertOrcadShapes(bool&) override { return E_NOTIMPL; }
    HRESULT GetUseOrcadPCBColour(bool&) override { return E_NOTIMPL; }
    HRESULT GetImportSolderMaskRules(bool&) override { return E_NOTIMPL; }
    HRESULT GetImportSolderPasteRules(bool&) override { return E_NOTIMPL; }
    HRESULT GetImportFreeViasAsVias(bool&) override { return E_NOTIMPL; }
    HRESULT GetAllowViaUnderPad(bool&) override { return E_NOTIMPL; }
    HRESULT GetSuppressOnlineDRC(bool&) override { return E_NOTIMPL; }
    HRESULT GetConvertPlacementOutline(bool&) override { return E_NOTIMPL; }
    HRESULT GetPlacementOutlineLayer(int32_t&) override { return E_NOTIMPL; }
    HRESULT GetPlacementOutlineLineWidth(int32_t&) override { return E_NOTIMPL; }
    HRESULT SetStripTitleBlocks(bool) override { return E_NOTIMPL; }
    HRESULT SetEnabledSCHTitleBlocks(bool) override { return E_NOTIMPL; }
    HRESULT SetSCHTitleBlockStyle(int32_t) override { return E_NOTIMPL; }
    HRESULT SetAutopositionParameters(bool) override { return E_NOTIMPL; }
    HRESULT SetUnmarkManualParameters(bool) override { return E_NOTIMPL; }
    HRESULT SetPinToPinSpacing(int32_t) override { return E_NOTIMPL; }
    HRESULT SetResizeSheet(bool) override { return E_NOTIMPL; }
    HRESULT SetImportJunctionType(int32_t) override { return E_NOTIMPL; }
    HRESULT SetConvertOrcadShapes(bool) override { return E_NOTIMPL; }
    HRESULT Reset() override { return E_NOTIMPL; }
    HRESULT ClearPSpiceModelDirectories() override { return E_NOTIMPL; }
    HRESULT AddPSpiceModelDirectory(const WideString&) override { return E_NOTIMPL; }

private:
    WideString folder_;
};

void PSpiceModelProject(const uint8_t* data, size_t size) {
    IProject* project = SettingsProject();
    const std::string folder = fuzz::FreshFolder("models");
    Write(folder + "models.lib", data, size);
    // The index is built afresh for each input: the file's stamp may not
    // have changed since the last one.
    ResetPSpiceModelFiles();
    ComPtr<IOrcadImporterOption> options(new TModelFolderOption(folder));
    TPSpiceModelImportManager manager(project, fuzz::NewSinkLogSection().get(), 10, nullptr, options.get());
    TPSpiceModelFile index(folder + "models.lib");
    index.BuildIndex();
    int requests = 0;
    for (const TStringList* names : {&index.SubcircuitNames, &index.ModelNames})
        for (int i = 0; i < names->Count() && i < 8; ++i, ++requests)
            manager.AddModelRequest(names->Strings(i), "library.OLB");
    manager.AddModelRequest("NO_SUCH_MODEL", "library.OLB");
    try {
        manager.ImportModels();
    } catch (const std::exception& e) {
        Trace(std::string("models: ") + e.what());
    }
    // The model files leave the project again, so that it does not grow.
    int removed = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(manager.OutputFolder(), ignored)) {
        project->RemoveDocument(AnsiToWide(entry.path().string()));
        ++removed;
    }
    fs::remove_all(manager.OutputFolder(), ignored);
    Trace("models: " + std::to_string(requests) + " asked for, " + std::to_string(removed) + " written");
}

#ifdef FUZZ_PLINTH
void PlinthLibraries(const uint8_t* data, size_t size) {
    static const bool started = [] {
        fuzz::StartImportHost();
        // What the plug-in does when it loads: its forms layer and the
        // application object the library build yields to.
        InitForms();
        return true;
    }();
    (void)started;
    for (bool asDeviceLib : {true, false}) {
        const std::string in = fuzz::FreshFolder("libraries-in");
        TPlexwrighterDataModel model;
        model.DeviceLibPath = in + "DEVICE.LIB";
        model.UserLibPath = in + "USER.LIB";
        if (asDeviceLib) {
            Write(model.DeviceLibPath, data, size);
            pwfixture::WriteFile(model.UserLibPath, pwfixture::UserLibBytes(pwfixture::StandardUserLib()));
        } else {
            pwfixture::WriteFile(model.DeviceLibPath, pwfixture::DeviceLibBytes(pwfixture::StandardDeviceLib()));
            Write(model.UserLibPath, data, size);
        }
        const std::string out = fuzz::FreshFolder("libraries-out");
        model.LibraryOutputFolder = out;
        model.ModelOutputFolder = out + "models/";
        model.LibraryImport = model.ImportDeviceLib = model.ImportUserLib = true;
        try {
            const bool imported = model.ImportLibraries(false, nullptr, nullptr, out, fuzz::NewSinkLogSection().get());
            Trace(std::string("libraries: ") + (imported ? "imported" : "not imported"));
        } catch (const std::exception& e) {
            // A library that cannot be built raises with its reason, as in the importer.
            Trace(std::string("libraries: ") + e.what());
        }
        fuzz::CloseDocuments();
    }
}
#endif

using TRoad = void (*)(const uint8_t*, size_t);

TRoad Road() {
    static const TRoad road = [] {
        const char* name = std::getenv("FUZZ_ROAD");
        const struct {
            const char* name;
            TRoad road;
        } roads[] = {
            {"yzan_sch_import", YzanSchematic},
            {"yzan_pcb_library_import", YzanPcbLibrary},
            {"pads_part_types_import", PadsPartTypes},
            {"dxdesigner_symbol_import", DxDesignerSymbol},
            {"pspice_profile_project", PSpiceProfileProject},
            {"pspice_model_project", PSpiceModelProject},
#ifdef FUZZ_PLINTH
            {"plinth_library_import", PlinthLibraries},
#endif
        };
        for (const auto& r : roads)
            if (name && std::strcmp(name, r.name) == 0) return r.road;
        std::fprintf(stderr, "fuzz: FUZZ_ROAD names no road of this program (%s)\n", name ? name : "unset");
        std::abort();
    }();
    return road;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Road()(data, size);
    return 0;
}
