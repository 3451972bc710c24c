// The database library of a library import: when the loading options ask
// for one, equal components share one library symbol, and every component's
// parameters and footprint links become one record of a comma-separated
// table that a host database-library document points at. The schematic
// library gives up its parameters and footprints only once the table and
// the document are written.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "LintelLibrary.h"
#include "LintelSchUtil.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace lintel {

namespace {

struct TNoCase {
    bool operator()(const AnsiString& a, const AnsiString& b) const { return UpperCase(a) < UpperCase(b); }
};

struct TDBLibRecord {
    AnsiString PartNumber, LibraryRef, LibraryPath;
    std::vector<std::pair<AnsiString, AnsiString>> Footprints;  // reference, path; sorted, case ignored
    std::map<AnsiString, AnsiString, TNoCase> Parameters;
    void AddFootprint(const AnsiString& reference, const AnsiString& path) {
        for (const auto& f : Footprints)
            if (SameText(f.first, reference)) return;
        auto at = std::lower_bound(Footprints.begin(), Footprints.end(), reference,
                                   [](const auto& f, const AnsiString& r) { return UpperCase(f.first) < UpperCase(r); });
        Footprints.insert(at, {reference, path});
    }
    void AddParameter(AnsiString name, const AnsiString& value) {
        for (const char* reserved : {"Part Number", "Library Ref", "Library Path", "Footprint Ref", "Footprint Path"})
            if (name.rfind(reserved, 0) == 0) {
                name = "x" + name;
                break;
            }
        Parameters.emplace(name, value);
    }
};

// A field of the delimited text: quoted (quotes doubled) when it holds a
// comma, a quote or a line break.
AnsiString CsvField(const AnsiString& text) {
    if (text.find_first_of(",\"\r\n") == AnsiString::npos) return text;
    AnsiString out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// What two definitions share when they are equal components: header, pins
// and attached symbols (names, attributes and patterns take no part).
AnsiString DefinitionSignature(const TOrvelCompDef& def) {
    std::ostringstream s;
    const char sep = '\x1f';
    if (def.Header)
        s << int(def.Header->ComponentType) << sep << def.Header->PinCount << sep << def.Header->PartCount << sep
          << def.Header->Composition << sep << def.Header->IeeeAlt << sep << def.Header->DeMorganAlt << sep
          << def.Header->RefDesPrefix;
    else
        s << "-";
    std::vector<AnsiString> pins, symbols;
    for (const auto& pin : def.Pins) {
        std::ostringstream p;
        p << pin->PinNumber << sep << pin->PinName << sep << pin->PartNum << sep << pin->SymPinNum << sep
          << pin->GateEq << sep << pin->PinEq << sep << int(pin->PinType);
        pins.push_back(p.str());
    }
    for (const auto& attached : def.AttachedSymbols) {
        std::ostringstream a;
        a << attached->PartNum << sep << int(attached->AltType) << sep << attached->SymbolName;
        symbols.push_back(a.str());
    }
    std::sort(pins.begin(), pins.end());
    std::sort(symbols.begin(), symbols.end());
    s << '\x1e' << pins.size();
    for (const AnsiString& p : pins) s << '\x1d' << p;
    s << '\x1e' << symbols.size();
    for (const AnsiString& a : symbols) s << '\x1d' << a;
    return s.str();
}

AnsiString DatabaseName(const TOrvelCompDef& def) {
    AnsiString name;
    const AnsiString composition = def.Header ? def.Header->Composition : AnsiString();
    if (SameText(composition, "Heterogeneous")) {
        for (const auto& attached : def.AttachedSymbols)
            if (attached->AltType == eAltNormal) name += (name.empty() ? "" : "_") + attached->SymbolName;
    } else if (SameText(composition, "Homogeneous")) {
        for (const auto& attached : def.AttachedSymbols)
            if (attached->AltType == eAltNormal) {
                const int32_t parts = def.Header->PartCount;
                name = (parts != 1 ? IntToStr(int64_t{parts}) + "x" : AnsiString()) + attached->SymbolName;
                break;
            }
    }
    return name.empty() ? def.OriginalName : name;
}

AnsiString DefaultExtension(const char* kind, const char* fallback) {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) client->GetDefaultExtension(AnsiToWide(kind), extension);
    return extension.empty() ? AnsiString(fallback) : WideToAnsiString(extension);
}

}  // namespace

void TOrvelLibrary::BuildDatabaseLibrary(ISch_Lib* library, ISch_Document* sheet, const AnsiString& libraryPath) {
    uint8_t kind = 0;
    if (ImporterOptions) ImporterOptions->GetOutputLibType(kind);
    if (kind == 0 || !library) return;
    if (kind == 1) {
        // The Access road needs a database engine and the empty database
        // template, which this platform has neither of: the library stays
        // an integrated one, untouched.
        LogMessage(cLogError, "No Access database library is made: this platform has no database engine. The "
                              "schematic library keeps its parameters and footprints.");
        return;
    }
    const AnsiString fileName = ExtractFileName(libraryPath);
    const AnsiString pcbLibrary = ChangeFileExt(fileName, "." + DefaultExtension("PCBLIB", "PcbLib"));
    std::map<AnsiString, TDBLibRecord, TNoCase> records;
    std::map<AnsiString, AnsiString> kept;  // definition signature -> its component's library reference
    std::set<AnsiString, TNoCase> names;
    struct TChange {
        ComPtr<ISch_Component> Component;
        bool Remove = false;
        AnsiString NewReference;
    };
    std::vector<TChange> changes;
    // The components first, as a list (the library changes only at the end).
    std::vector<ComPtr<ISch_Component>> components;
    if (ComPtr<ISch_Iterator> it =
            ComFetch<ISch_Iterator>([&](ISch_Iterator*& i) { return library->SchLibIterator_Create(i); })) {
        for (ComPtr<ISch_BasicContainer> o =
                 ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& p) { return it->FirstSchObject(p); });
             o; o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& p) { return it->NextSchObject(p); }))
            if (ComPtr<ISch_Component> c = o.as<ISch_Component>()) components.push_back(c);
        library->SchIterator_Destroy(it.get());
    }
    BeginProgress("Building " + ExtractFileName(ChangeFileExt(libraryPath, ".CSV")),
                  static_cast<int32_t>(components.size()));
    for (const ComPtr<ISch_Component>& component : components) {
        WideString reference;
        component->GetState_LibReference(reference);
        const AnsiString ref = WideToAnsiString(reference);
        StepProgress("Component: " + ref);
        const TOrvelCompDef* def = nullptr;
        for (const auto& d : CompDefs)
            if (d->OriginalName == ref) {
                def = d.get();
                break;
            }
        if (!def) {
            names.insert(ref);
            continue;
        }
        if (records.count(def->OriginalName)) continue;
        TDBLibRecord& record = records[def->OriginalName];
        record.PartNumber = record.LibraryRef = def->OriginalName;
        record.LibraryPath = fileName;
        ComPtr<ISch_Parameter> comment =
            ComFetch<ISch_Parameter>([&](ISch_Parameter*& p) { return component->GetState_SchComment(p); });
        TSchObjectHandle commentHandle = nullptr;
        if (comment) comment->ObjectReference(commentHandle);
        std::unique_ptr<TList> parameters = GetSchParameters(component.get());
        for (int32_t i = 0; i < parameters->Count(); ++i) {
            if (parameters->Items(i) == commentHandle) continue;
            ComPtr<ISch_BasicContainer> object = SchObjectFromReference(parameters->Items(i));
            ComPtr<ISch_Parameter> parameter = object ? object.as<ISch_Parameter>() : nullptr;
            if (!parameter || object.as<ISch_Designator>()) continue;
            WideString name, text;
            parameter->GetState_Name(name);
            parameter->GetState_Text(text);
            record.AddParameter(WideToAnsiString(name), WideToAnsiString(text));
        }
        std::unique_ptr<TList> models = GetSchChildObjects(component.get(), MkSet({eSchImplementation}));
        for (int32_t i = 0; i < models->Count(); ++i) {
            ComPtr<ISch_BasicContainer> object = SchObjectFromReference(models->Items(i));
            ComPtr<ISch_Implementation> model = object ? object.as<ISch_Implementation>() : nullptr;
            WideString type, name;
            if (model) model->GetState_ModelType(type);
            if (!model || !SameText(WideToAnsiString(type), "PCBLIB")) continue;
            model->GetState_ModelName(name);
            record.AddFootprint(WideToAnsiString(name), pcbLibrary);
        }
        const AnsiString signature = DefinitionSignature(*def);
        const auto equal = kept.find(signature);
        if (equal != kept.end()) {
            changes.push_back({component, true, AnsiString()});
            record.LibraryRef = equal->second;
            continue;
        }
        AnsiString name = DatabaseName(*def);
        if (names.count(name))
            for (int32_t n = 1;; ++n)
                if (!names.count(name + "_" + IntToStr(int64_t{n}))) {
                    name += "_" + IntToStr(int64_t{n});
                    break;
                }
        names.insert(name);
        kept.emplace(signature, name);
        record.LibraryRef = name;
        changes.push_back({component, false, name});
    }
    EndProgress();

    // The table: the columns are every record's parameter names; the
    // footprint column pairs as many as the longest record has.
    std::set<AnsiString, TNoCase> columns;
    size_t footprints = 0;
    for (const auto& [key, record] : records) {
        for (const auto& [name, value] : record.Parameters) columns.insert(name);
        footprints = std::max(footprints, record.Footprints.size());
    }
    AnsiString text = "Part Number,Library Ref,Library Path";
    for (const AnsiString& column : columns) text += "," + CsvField(column);
    for (size_t i = 1; i <= footprints; ++i)
        text += i == 1 ? AnsiString(",Footprint Ref,Footprint Path")
                       : ",Footprint Ref " + IntToStr(int64_t(i)) + ",Footprint Path " + IntToStr(int64_t(i));
    text += "\r\n";
    for (const auto& [key, record] : records) {
        text += CsvField(record.PartNumber) + "," + CsvField(record.LibraryRef) + "," + CsvField(record.LibraryPath);
        for (const AnsiString& column : columns) {
            const auto found = record.Parameters.find(column);
            text += "," + (found == record.Parameters.end() ? AnsiString() : CsvField(found->second));
        }
        for (const auto& [reference, path] : record.Footprints) text += "," + CsvField(reference) + "," + CsvField(path);
        text += "\r\n";
    }
    const AnsiString folder = ExtractFilePath(libraryPath);
    const AnsiString csvPath = ImportTargetPath(folder, ChangeFileExt(fileName, ".CSV"));
    {
        std::ofstream out(csvPath, std::ios::binary);
        out << text;
        if (!out) {
            LogMessage(cLogError, "The table " + ExtractFileName(csvPath) + " could not be written: the schematic "
                                  "library keeps its parameters and footprints.");
            return;
        }
    }
    // The database-library document that points at the table's folder.
    const AnsiString dbLibPath =
        ImportTargetPath(folder, ChangeFileExt(fileName, "." + DefaultExtension("DATABASELIB", "DbLib")));
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(dbLibPath, "DATABASELIB", "", document, true);
    ComPtr<IDatabaseLibDocument> database = document ? document.as<IDatabaseLibDocument>() : nullptr;
    if (!database) {
        LogMessage(cLogError, "No database-library document could be made for " + ExtractFileName(csvPath) +
                                  ": the schematic library keeps its parameters and footprints.");
        return;
    }
    OleCheck(database->Disconnect());
    OleCheck(database->SetConnectionString(AnsiToWide("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                                      IncludeTrailingPathDelimiter(folder) +
                                                      ";Extended Properties=\"text;HDR=Yes;FMT=Delimited\"")));
    if (ComPtr<IProject> project = CurrentProject()) project->AddSourceDocument(AnsiToWide(dbLibPath));
    SaveDocumentAs(document.get(), true, "");
    if (ComPtr<IClient> client = GetClient()) client->CloseDocument(document.get());

    // Now the library gives up what the records hold.
    for (const TChange& change : changes) {
        if (change.Remove) {
            if (SUCCEEDED(library->RemoveSchComponent(change.Component.get())))
                if (ComPtr<ISch_ServerInterface> server = GetSchServer())
                    server->DestroySchObject(change.Component.get());
            continue;
        }
        OleCheck(change.Component->SetState_LibReference(AnsiToWide(change.NewReference)));
    }
    for (const ComPtr<ISch_Component>& component : components) {
        bool removed = false;
        for (const TChange& change : changes) removed = removed || (change.Remove && change.Component == component);
        if (removed) continue;
        WideString reference;
        component->GetState_LibReference(reference);
        bool recorded = false;
        for (const TChange& change : changes) recorded = recorded || change.Component == component;
        if (!recorded) continue;  // no definition: it keeps everything
        ComPtr<ISch_Parameter> comment =
            ComFetch<ISch_Parameter>([&](ISch_Parameter*& p) { return component->GetState_SchComment(p); });
        TSchObjectHandle commentHandle = nullptr;
        if (comment) comment->ObjectReference(commentHandle);
        std::vector<ComPtr<ISch_BasicContainer>> strip;
        std::unique_ptr<TList> parameters = GetSchParameters(component.get());
        for (int32_t i = 0; i < parameters->Count(); ++i) {
            if (parameters->Items(i) == commentHandle) continue;
            ComPtr<ISch_BasicContainer> object = SchObjectFromReference(parameters->Items(i));
            if (object && !object.as<ISch_Designator>()) strip.push_back(object);
        }
        std::unique_ptr<TList> models = GetSchChildObjects(component.get(), MkSet({eSchImplementation}));
        for (int32_t i = 0; i < models->Count(); ++i) {
            ComPtr<ISch_BasicContainer> object = SchObjectFromReference(models->Items(i));
            ComPtr<ISch_Implementation> model = object ? object.as<ISch_Implementation>() : nullptr;
            WideString type;
            if (model) model->GetState_ModelType(type);
            if (model && SameText(WideToAnsiString(type), "PCBLIB")) strip.push_back(object);
        }
        for (const ComPtr<ISch_BasicContainer>& object : strip)
            if (SUCCEEDED(component->RemoveSchObject(object.get())))
                if (ComPtr<ISch_ServerInterface> server = GetSchServer()) server->DestroySchObject(object.get());
    }
    SaveDocumentBinary(sheet, true);
    LogMessage(cLogEvent, IntToStr(int64_t(records.size())) + " records written to " + ExtractFileName(csvPath) + ".");
}

}  // namespace lintel
