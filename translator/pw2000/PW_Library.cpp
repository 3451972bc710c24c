/*
 * Loads two binary part libraries into one sorted device list, then writes those devices out as
 * host schematic libraries. LoadLibraries has to run before Build, and the readers are consumed
 * front to back, so a header must be read before the device records behind it. Failures travel as
 * byte codes, with zero for success; details go into the shared ErrorDetailText and
 * ErrorDetailNumber, which LibraryErrorMessage reads when it turns a code into text. Build walks
 * the sorted list and changes the host library whenever the library name changes.
 */
#include "PW_Library.h"

#include <algorithm>
#include <cstring>

#include "Forms.h"
#include "PWUtils.h"
#include "PW_ModelLookup.h"
#include "SimSettings.h"
#include "PW_DataModel.h"
#include "PW_Types.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

// The constructor turns this list into entries marked unused. MarkLibraryUsed compares names
// exactly, so a change of spelling or case here stops the entry from matching.
const char* const cLibraryNames[] = {
    "PW_SPICE_Controls",  "PW_Instruments",      "PW_Sources",     "PW_Functions",         "PW_TransmissionLine",
    "PW_Digital_Animated", "PW_Connectors",      "PW_Transducers", "PW_Switches",          "PW_Relays",
    "PW_Digital_01",      "PW_Digital_02",       "PW_Digital_03",  "PW_Digital_04",        "PW_Digital_05",
    "PW_Digital_06",      "PW_Schematic_Symbols", "PW_Diodes",     "PW_Passive_Components", "PW_Linear_IC",
    "PW_Linear_IC_Extra", "PW_Transformers_Triacs", "PW_BJTs",     "PW_IGBTs",             "PW_Darlingtons",
    "PW_MOSFET_MESFET",   "PW_JFET_UNIJUNCTION", "PW_User_Library"};

const char* const cShortReadText = "Invalid number of bytes read";

// The messages of the codes that carry no placeholder.
const char* PlainMessage(uint8_t code) {
    // nullptr means the code has no text here, and LibraryErrorMessage then tries the next table.
    // A code belongs in one table at most, since the first hit wins.
    switch (code) {
        case 1: return "Unexpected EOF encountered while reading library";
        case 4: return "DEVICE.LIB & USER.LIB already loaded";
        case 5: return "Invalid DEVICE.LIB header size";
        case 6: return "Invalid DEVICE.LIB version";
        case 7: return "Invalid USER.LIB header size. This is not a valid Plexwrighter 2000 User Library";
        case 8: return "Invalid user library (USER.LIB) header. This is not a valid Plexwrighter 2000 User Library";
        case 9: return "Invalid macro input file version";
        case 11: return "Invalid number of devices in USER.LIB";
        case 12: return "Invalid PinXLength field size in DEVICE.LIB header";
        case 13: return "Invalid PinYLength field size in DEVICE.LIB header";
        case 14: return "Invalid BubbleXDiameter field size in DEVICE.LIB header";
        case 15: return "Invalid BubbleYDiameter field size in DEVICE.LIB header";
        case 16: return "Invalid BubbleXRadius field size in DEVICE.LIB header";
        case 17: return "Invalid BubbleYRadius field size in DEVICE.LIB header";
        case 18: return "Not enough memory for the creation of ObjLibNode, in loading DEVICE.LIB / USER.LIB";
        case 19: case 21: return "Invalid record size when reading a device from DEVICE.LIB / USER.LIB";
        case 20: return "Not enough memory for the creation of PinDataNode, in loading DEVICE.LIB / USER.LIB";
        case 23: return "Not enough memory for the creation of PinName, in loading DEVICE.LIB / USER.LIB";
        case 25: return "Not enough memory for the creation of PinNumData array, in loading DEVICE.LIB / USER.LIB";
        case 27: return "Out of memory creating SimCode array";
        case 30: return "Not enough memory for the creation of IndexData array, in loading DEVICE.LIB / USER.LIB";
        case 32: return "Out of memory creating IntegerData array";
        case 34: return "Out of memory creating DoubleData array";
        case 36: return "Out of memory creating StringData array";
        case 40: return "Out of memory creating ShapeNodePtr array";
        case 42: return "Out of memory creating a TPWLibraryComponent object";
        case 47: return "Out of memory creating a ObjListNode object";
        case 50: return "Out of memory allocating a PinToNodeData integer array";
        case 79: return "Loaded library (DEVICE.LIB) empty or not created";
        case 83: return "Invalid project file path";
        case 88: return "The models reader object is NIL or invalid";
        case 94: return "Invalid library component TOP owner. hould be TPlexwrighterDataModel";
        case 95: return "Invalid MODEL / SUBCKT file";
        case 96: return "Invalid MODEL file";
        case 100: return "ISch_Component interface passed in is NIL or the pointed object was already destroyed";
        case 102: return "TPWLibraryComponent object passed to SIMModelFactory class was NIL";
        case 103: return "Required ModelReader NIL or not loaded";
        case 105: return "Invalid ISch_Implementation pointer";
        case 106: return "Required TSIMModelFactory object not created";
        case 110: return "PinNumData array NOT CREATED";
        case 113: return "Library File Reader: Not allocated";
        case 116: return "SCHLIB object is NULL or invalid.";
        default: return nullptr;
    }
}

// The messages with the detail text in them.
const char* TextMessage(uint8_t code) {
    // A format holds a single "%s", because WithText replaces just the first. For 98, 99, 101 and
    // 104 the detail text is the whole message, so whoever raises them must have set
    // ErrorDetailText.
    switch (code) {
        case 81: return "Unable to create or open Schematic Library [%s]";
        case 84: return "Unable to create directory [%s]";
        case 85: return "Unable to get document [%s] from Client";
        case 90: return "SPICE definition [%s] is not a SPICE MODEL or SUBCIRCUIT";
        case 97: return "Models directory [%s] doesn't exist or is invalid";
        case 98: case 99: case 101: case 104: return "%s";
        case 107: return "Invalid parameter name  [%s]";
        case 108: return "Invalid parameter value [%s]";
        case 109: return "Invalid .PARAM line %s";
        case 111: return "Invalid power pins information in bus data [%s]";
        case 112: return "Invalid model file : %s";
        case 114: return "Unable to open model library file: %s";
        case 115: return "Loaded - %s";
        case 126: return "Invalid Model Builder object for model [%s]";
        default: return nullptr;
    }
}

// These codes share one text, so the code itself is the sole hint at which read came up short.
// CheckHeader, for instance, uses 10 for the four version bytes of the device library.
bool IsShortReadCode(uint8_t code) {
    static const uint8_t codes[] = {10, 24, 26, 28, 29, 31, 33, 35, 37, 38, 39, 41, 44, 45, 46, 48, 49, 51};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Substitutes one "%s" (a plain replacement, so that a "%" inside the text
// is kept as it is).
AnsiString WithText(const char* format, const AnsiString& text) {
    // The inserted text is not scanned again: "Loaded - %s" with the detail "a%s.lib" gives
    // "Loaded - a%s.lib".
    AnsiString s = format;
    const size_t at = s.find("%s");
    if (at != AnsiString::npos) s.replace(at, 2, text);
    return s;
}

}  // namespace

// Codes that need a path, a number or both details are handled first, then the tables are tried.
// The detail globals are read at the time of the call, so the message has to be built before
// another failure overwrites them. A code found nowhere gives an empty string.
AnsiString LibraryErrorMessage(uint8_t code, const AnsiString& deviceLibPath, const AnsiString& userLibPath) {
    // An empty path and a path that could not be loaded share code 2; the path decides which text
    // the user sees.
    if (code == 2)
        return deviceLibPath.empty()
                   ? "Empty DEVICE.LIB path supplied. The DEVICE.LIB path must be valid & the DEVICE.LIB file must "
                     "exist. Please supply a correct DEVICE.LIB path before proceeding."
                   : "Unable to load DEVICE library : " + deviceLibPath;
    if (code == 3) return "Unable to load USER library : " + userLibPath;
    if (code == 22) return "Invalid number of bytes read. Required value 4";
    if (code == 89) return "ModelPrefix field length [" + IntToStr(ErrorDetailNumber) + "] < 2";
    if (code == 93) return ErrorDetailText;
    // With ErrorDetailNumber 10 and ErrorDetailText "abc" the message reports a required length of
    // 10 and a read length of 3, the latter taken from the text itself.
    if (code == 134)
        return "Invalid multiline string size [" + ErrorDetailText + "]. [Required Length = " +
               IntToStr(ErrorDetailNumber) + "] : [Read Length = " + IntToStr(ErrorDetailText.size()) + "]";
    if (const char* plain = PlainMessage(code)) return plain;
    if (const char* format = TextMessage(code)) return WithText(format, ErrorDetailText);
    if (IsShortReadCode(code)) return cShortReadText;
    return AnsiString();
}

// Libraries that are already loaded and a model file that cannot be opened are warnings, and 115
// is a success notice. Codes not named here, unknown ones included, count as errors.
uint8_t LibraryErrorLevel(uint8_t code) {
    if (code == 4 || code == 114) return cLogWarning;
    if (code == 115) return cLogEvent;
    return cLogError;
}

// Zero is success. The other four codes are silent: ReportError drops them before a message is
// built.
bool LibraryErrorIsLogged(uint8_t code) { return !(code == 0 || code == 86 || code == 87 || code == 91 || code == 92); }

// ---------------------------------------------------------------------------
// TPlexwrighterLibrary

TPlexwrighterLibrary::TPlexwrighterLibrary(TPlexwrighterDataModel* model) : TPlexwrighterObject(model, cPWKindLibrary) {
    for (const char* name : cLibraryNames) LibraryNames.push_back({name, false});
}

TPlexwrighterLibrary::~TPlexwrighterLibrary() = default;

// Works as a strict "less than" for ordered containers: names that differ only in case are not
// less in either direction, so "ABC" and "abc" count as the same key.
bool TNoCaseLess::operator()(const AnsiString& a, const AnsiString& b) const { return CompareText(a, b) < 0; }

// The cache is created on the first call and stays owned by this library; callers get a reference
// and must not delete it.
TModelFileCache& TPlexwrighterLibrary::ModelFileCache() {
    if (!modelFileCache_) modelFileCache_ = std::make_unique<TModelFileCache>();
    return *modelFileCache_;
}

// True just for the call that first marks a listed name. False covers both a name already marked
// and a name not in the list, so it does not tell the two apart.
bool TPlexwrighterLibrary::MarkLibraryUsed(const AnsiString& libraryName) {
    for (TLibraryName& entry : LibraryNames)
        if (entry.Name == libraryName) {
            const bool first = !entry.Used;
            entry.Used = true;
            return first;
        }
    return false;
}

void TPlexwrighterLibrary::ReportError(uint8_t code) {
    if (!LibraryErrorIsLogged(code)) return;
    // Without a data model both paths are empty, and code 2 then takes its "empty path" wording.
    const TPlexwrighterDataModel* model = DataModel();
    PWLog(LibraryErrorLevel(code), LibraryErrorMessage(code, model ? model->DeviceLibPath : AnsiString(),
                                                       model ? model->UserLibPath : AnsiString()));
}

// The word selects which library's header is read, from wherever that reader stands. The order of
// the reads is the file layout: the device library has its word first and then the version, the
// user library has version, device count and then its word. An unknown selector or a missing data
// model returns 0 without reading.
uint8_t TPlexwrighterLibrary::CheckHeader(const AnsiString& headerWord) {
    TPlexwrighterDataModel* model = DataModel();
    if (!model) return 0;
    if (headerWord == cDeviceLibSelector) {
        TBinaryFileReader* reader = model->DeviceLibReader.get();
        if (!reader) return 5;
        // One byte more than is read, so the zero fill terminates the text for strcmp.
        char word[25] = {};
        if (reader->ReadBlock(word, 24, 5)) return 5;
        if (std::strcmp(word, cDeviceLibHeaderWord) != 0) return 6;
        uint8_t bytes[4] = {0, 0, 0, 0};
        if (reader->ReadBlock(bytes, 4, 10)) return 10;
        // The bytes are joined low byte first, independent of the machine's byte order. The top
        // byte is widened to unsigned before the shift because a value of 128 or more would not
        // fit a signed int. The memcpy then takes over the bit pattern without numeric conversion,
        // so DeviceLibVersion must not be wider than four bytes.
        const uint32_t bits = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        std::memcpy(&DeviceLibVersion, &bits, sizeof DeviceLibVersion);
        return 0;
    }
    if (headerWord == cUserLibHeaderWord) {
        TBinaryFileReader* reader = model->UserLibReader.get();
        if (!reader) return 9;
        uint8_t bytes[8] = {};
        if (reader->ReadBlock(bytes, 4, 9)) return 9;
        // Stored before the header word is checked, so the model keeps this version even when the
        // call ends with 7, 8 or 11.
        model->BinaryFormatVersion = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                          static_cast<uint32_t>(bytes[3]) << 24);
        if (reader->ReadBlock(bytes + 4, 4, 11)) return 11;
        // The bytes 05 01 00 00 give 5 + 256 = 261 devices. The value is signed; a negative count
        // makes ReadUserLibDevices read nothing.
        UserLibDeviceCount = static_cast<int32_t>(bytes[4] | bytes[5] << 8 | bytes[6] << 16 |
                                                  static_cast<uint32_t>(bytes[7]) << 24);
        char word[23] = {};
        if (reader->ReadBlock(word, 22, 7)) return 7;
        if (std::strcmp(word, cUserLibHeaderWord) != 0) return 8;
        return 0;
    }
    return 0;
}

uint8_t TPlexwrighterLibrary::ReadDeviceLibHeader(TBinaryFileReader& reader) {
    // The order is both the order of the fields in the file and the order of the codes 12 to 17,
    // so the table cannot be rearranged freely.
    int32_t* sizes[] = {&PinXLength, &PinYLength, &BubbleXDiameter, &BubbleYDiameter, &BubbleXRadius, &BubbleYRadius};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        uint8_t b[4] = {0, 0, 0, 0};
        // The code follows the index: a short read of the third field (i = 2) reports 14, the
        // BubbleXDiameter message. Fields before it keep their new values, those after it are
        // untouched.
        if (const uint8_t code = reader.ReadBlock(b, 4, static_cast<uint8_t>(12 + i))) return code;
        *sizes[i] = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    return 0;
}

uint8_t TPlexwrighterLibrary::ReadDeviceLibDevices(TBinaryFileReader& reader) {
    // No count is used for the device library; records follow one another to the end of the file.
    // The loop ends because ReadDevice either moves the reader forward or returns a code. A file
    // with no records gives 0.
    while (!reader.AtEnd())
        if (const uint8_t code = ReadDevice(reader)) return code;
    return 0;
}

uint8_t TPlexwrighterLibrary::ReadUserLibDevices(TBinaryFileReader& reader) {
    // The count comes from CheckHeader, which must have run on this file first. With a count of 3
    // and two records in the file, both devices stay in the list and the result is 1. Bytes after
    // the counted records are not read.
    for (int32_t i = 0; i < UserLibDeviceCount; ++i) {
        // A count beyond what the file holds ends at the file's end.
        if (reader.AtEnd()) return 1;
        if (const uint8_t code = ReadDevice(reader)) return code;
    }
    return 0;
}

uint8_t TPlexwrighterLibrary::ReadDevice(TBinaryFileReader& reader) {
    // The device joins the list once its whole record has been read; on a failure it is destroyed
    // here and the devices read earlier remain.
    auto device = std::make_unique<TPWLibraryComponent>(this);
    if (const uint8_t code = device->ReadRecord(reader)) return code;
    InsertDevice(std::move(device));
    return 0;
}

void TPlexwrighterLibrary::InsertDevice(std::unique_ptr<TPWLibraryComponent> device) {
    // Appends in read order; the list is not in its final order until SortDevices has run.
    Devices.push_back(std::move(device));
}

// Each device goes before those already read with an equal library name:
// the read order reversed, then sorted stably. Inserting one by one would
// take quadratic time on libraries whose devices share a name.
void TPlexwrighterLibrary::SortDevices() {
    // Read as P (library X), Q (library W), R (library X), the devices become R, Q, P and after
    // the sort Q, R, P. The sort must stay stable, or the reversal has no dependable effect. Among
    // devices of one library name the one read last therefore comes first, which decides what
    // FindDevice returns for duplicates.
    std::reverse(Devices.begin(), Devices.end());
    std::stable_sort(Devices.begin(), Devices.end(),
                     [](const std::unique_ptr<TPWLibraryComponent>& a, const std::unique_ptr<TPWLibraryComponent>& b) {
                         // Build opens a host library at each change of LibraryName, so devices
                         // with equal names have to stand together.
                         return CompareNaturalCaseSensitive(a->LibraryName, b->LibraryName) < 0;
                     });
}

uint8_t TPlexwrighterLibrary::LoadLibraries() {
    // Guards against appending a second copy of the devices. A load that failed halfway also
    // leaves devices behind, so calling again after it returns 4 as well.
    if (!Devices.empty()) return 4;
    const uint8_t code = ReadLibraries();
    // Sorts after a failure too, so the devices read before the error are in their final order.
    SortDevices();
    return code;
}

// The device library comes first and its header is always read, even when its records are not
// wanted, since the pin and bubble sizes come from there. A missing user library is noticed after
// that: code 3 can be returned with the device library's devices already in the list.
uint8_t TPlexwrighterLibrary::ReadLibraries() {
    TPlexwrighterDataModel* model = DataModel();
    if (!model) return 94;
    TBinaryFileReader* deviceLib = model->DeviceLibReader.get();
    if (!deviceLib || !deviceLib->Loaded) return 2;
    if (const uint8_t code = CheckHeader(cDeviceLibSelector)) return code;
    if (const uint8_t code = ReadDeviceLibHeader(*deviceLib)) return code;
    // A circuit import takes the device records whatever ImportDeviceLib says; a library import
    // takes them when that option is on.
    if ((model->LibraryImport && model->ImportDeviceLib) || model->CircuitImport)
        if (const uint8_t code = ReadDeviceLibDevices(*deviceLib)) return code;
    TBinaryFileReader* userLib = model->UserLibReader.get();
    if (!userLib || !userLib->Loaded) return 3;
    if (const uint8_t code = CheckHeader(cUserLibHeaderWord)) return code;
    if (model->CircuitImport || model->ImportUserLib) return ReadUserLibDevices(*userLib);
    return 0;
}

// The match is exact, case included, and the first hit in the sorted list wins. The pointer stays
// owned by Devices, so callers must not delete it.
TPWLibraryComponent* TPlexwrighterLibrary::FindDevice(const AnsiString& name) const {
    // Names are always compared, whatever kind the first device has.
    for (const auto& device : Devices)
        if (device->Name == name) return device.get();
    return nullptr;
}

// A device of the same name that is not a macro is passed over. Zero means that no such macro was
// found.
int32_t TPlexwrighterLibrary::FindMacroOffset(const AnsiString& name) const {
    for (const auto& device : Devices)
        if (device->IsMacro && device->Name == name) return device->EmbeddedCircuitPosition;
    return 0;
}

// An empty folder stands for the folder of the project file: "C:\Work\Amp.prj" gives "C:\Work\".
// With neither a folder nor a project there is nowhere to write, hence 83.
uint8_t TPlexwrighterLibrary::EnsureOutputFolder(const AnsiString& folder) {
    const AnsiString projectFile = TargetProjectFileName();
    if (folder.empty() && projectFile.empty()) return 83;
    const AnsiString target = folder.empty() ? ExtractFilePath(projectFile) : folder;
    // ForceDirectories also creates missing parent folders, so a nested output path needs no
    // preparation.
    if (!DirectoryExists(target) && !ForceDirectories(target)) {
        ErrorDetailText = target;
        return 84;
    }
    return 0;
}

uint8_t TPlexwrighterLibrary::OpenHostLibrary(const AnsiString& fileName, const AnsiString& folder,
                                              ComPtr<ISch_Lib>& library) {
    // Cleared first, so that a failure cannot leave the caller with the library of an earlier
    // call.
    library = nullptr;
    const AnsiString path = IncludeTrailingPathDelimiter(folder) + fileName;
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(path, "SCHLIB", "BINARY", document, false);
    if (ComPtr<IProject> project = ImportContext().Project) project->AddSourceDocument(AnsiToWide(path));
    if (ComPtr<ISch_ServerInterface> server = GetSchServer()) {
        ComPtr<ISch_Document> schDocument =
            ComFetch<ISch_Document>([&](ISch_Document*& r) { return server->GetSchDocumentByPath(AnsiToWide(path), r); });
        if (schDocument) library = schDocument.as<ISch_Lib>();
    }
    // One code covers a missing schematic server, a document the server does not return and a
    // document that is not a schematic library.
    if (!library) {
        ErrorDetailText = fileName;
        return 81;
    }
    return 0;
}

// The return value is the code of the last device built, or of the failure that ended the loop;
// BuildResultReported is set from the last device built. A device's own failure code does not stop
// the loop.
uint8_t TPlexwrighterLibrary::Build() {
    // static_cast checks nothing itself, so the owner's kind is tested before the cast.
    TPlexwrighterDataModel* model = Owner && Owner->Kind == cPWKindDataModel ? static_cast<TPlexwrighterDataModel*>(Owner) : nullptr;
    if (!model) return 80;
    if (const uint8_t code = EnsureOutputFolder(model->LibraryOutputFolder)) return code;
    if (const uint8_t code = EnsureOutputFolder(model->ModelOutputFolder)) return code;
    // Without a folder of their own the libraries go beside the project.
    const AnsiString libraryFolder =
        model->LibraryOutputFolder.empty() ? ExtractFilePath(TargetProjectFileName()) : model->LibraryOutputFolder;

    IHandler_Status* status = ImportContext().Status.get();
    // The saved texts and the progress started here are undone after the loop. That is why
    // failures inside the loop use break and not return.
    if (status) {
        status->PushTexts();
        status->SetText1(u"Loading PW2000 Libraries");
        status->SetText2(u"Loading PW2000 Libraries");
        status->StartProgress(static_cast<int32_t>(Devices.size()));
    }
    uint8_t result = 0;
    BuildResultReported = false;
    bool completed = true;
    ComPtr<ISch_Lib> hostLibrary;
    AnsiString previousLibrary;
    std::vector<AnsiString> openedFiles;
    for (const auto& device : Devices) {
        PWSetStatus(2, "Component: " + device->Name);
        // With the device library switched off, just the devices under the user library's name are
        // built.
        if (!model->ImportDeviceLib && device->LibraryName != cUserLibraryName) continue;
        // For the library names A, A, B this opens A once, saves it when B arrives and then opens
        // B. The null test covers the first device, when there is no previous name yet.
        if (!hostLibrary || device->LibraryName != previousLibrary) {
            if (hostLibrary) SaveSchDocument(hostLibrary.get(), true);
            hostLibrary = nullptr;
            const AnsiString fileName = device->LibraryName + ".SchLib";
            result = OpenHostLibrary(fileName, libraryFolder, hostLibrary);
            if (result) {
                completed = false;
                break;
            }
            const AnsiString path = IncludeTrailingPathDelimiter(libraryFolder) + fileName;
            openedFiles.push_back(path);
            ComPtr<IClient> client = GetClient();
            ComPtr<IServerDocument> document;
            // The client must know the document under this path too, because the closing step at
            // the end looks it up the same way.
            if (client)
                document = ComFetch<IServerDocument>(
                    [&](IServerDocument*& r) { return client->GetDocumentByPath(AnsiToWide(path), r); });
            if (!document) {
                ErrorDetailText = path;
                result = 85;
                completed = false;
                break;
            }
            previousLibrary = device->LibraryName;
        }
        device->TargetLibrary = hostLibrary;
        // Such a device is not built and gives up its library reference, but by now the host
        // library for its name has been opened.
        if (device->IsSave) {
            device->TargetLibrary = nullptr;
            continue;
        }
        result = device->Build();
        BuildResultReported = device->ResultReported;
        if (status) status->StepProgress(1);
        // Lets the application handle waiting messages between devices. Handlers run inside this
        // loop, so they must not add to or remove from Devices.
        if (Application) Application->ProcessMessages();
    }
    // The last library has no following name change to trigger its save, so it is saved here. This
    // also runs after a break, when a library is still held.
    if (hostLibrary) SaveSchDocument(hostLibrary.get(), true);
    hostLibrary = nullptr;
    if (status) {
        status->FinishProgress();
        status->SetText3(WideString());
        status->PopTexts();
    }
    // Set once the loop has gone through the whole list, even if single devices returned a code.
    // After a break the opened documents stay open and the model path is not written.
    if (completed) {
        if (ComPtr<IClient> client = GetClient())
            for (const AnsiString& path : openedFiles) {
                ComPtr<IServerDocument> document = ComFetch<IServerDocument>(
                    [&](IServerDocument*& r) { return client->GetDocumentByPath(AnsiToWide(path), r); });
                if (document) client->CloseDocument(document.get());
            }
        // The simulation settings find the written models there.
        if (!model->ModelOutputFolder.empty()) {
            // The ini file name is a shared setting, so the previous one is put back after the
            // write; otherwise later ini calls would go to the simulation settings.
            const AnsiString previous = IniGetFileName();
            IniSetFileName(GetSimulationIniPath());
            IniWriteString("Tolvar", "ModelPath", model->ModelOutputFolder);
            IniSetFileName(previous);
        }
    }
    return result;
}
