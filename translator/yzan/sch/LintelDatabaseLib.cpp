// The database library of a library import: when the loading options ask
// for one, equal components share one library symbol, and every component's
// parameters and footprint links become one record of a table: a
// comma-separated text that a host database-library document points at, or a
// table of a copy of the host's empty database, made and filled through a new
// database-library document. The schematic library gives up its parameters
// and footprints only once every record is written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "LintelLibrary.h"
#include "LintelSchUtil.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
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

// What becomes of a component of the library once its record is written.
struct TChange {
    ComPtr<ISch_Component> Component;
    bool Remove = false;  // an equal one's symbol serves it
    AnsiString NewReference;
};

// A new database-library document beside the library (its path in
// dbLibPath); none, with the reason in the log, when the host makes none.
ComPtr<IDatabaseLibDocument> NewDatabaseLibDocument(const AnsiString& folder, const AnsiString& fileName,
                                                    const AnsiString& dataPath, AnsiString& dbLibPath,
                                                    ComPtr<IServerDocument>& document) {
    dbLibPath = ImportTargetPath(folder, ChangeFileExt(fileName, "." + DefaultExtension("DATABASELIB", "DbLib")));
    OpenOrCreateDocument(dbLibPath, "DATABASELIB", "", document, true);
    ComPtr<IDatabaseLibDocument> database = document ? document.as<IDatabaseLibDocument>() : nullptr;
    if (!database)
        LogMessage(cLogError, "No database-library document could be made for " + ExtractFileName(dataPath) +
                                  ": the schematic library keeps its parameters and footprints.");
    return database;
}

// The records as a comma-separated text beside the library and a new
// database-library document that points at its folder, which the project
// gets. True when both are written; the text's name is written.
bool WriteDelimitedTable(const std::map<AnsiString, TDBLibRecord, TNoCase>& records, const AnsiString& folder,
                         const AnsiString& fileName, AnsiString& written) {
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
    const AnsiString csvPath = ImportTargetPath(folder, ChangeFileExt(fileName, ".CSV"));
    {
        std::ofstream out(csvPath, std::ios::binary);
        out << text;
        if (!out) {
            LogMessage(cLogError, "The table " + ExtractFileName(csvPath) + " could not be written: the schematic "
                                  "library keeps its parameters and footprints.");
            return false;
        }
    }
    // The database-library document that points at the table's folder.
    AnsiString dbLibPath;
    ComPtr<IServerDocument> document;
    ComPtr<IDatabaseLibDocument> database = NewDatabaseLibDocument(folder, fileName, csvPath, dbLibPath, document);
    if (!database) return false;
    OleCheck(database->Disconnect());
    OleCheck(database->SetConnectionString(AnsiToWide("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                                      IncludeTrailingPathDelimiter(folder) +
                                                      ";Extended Properties=\"text;HDR=Yes;FMT=Delimited\"")));
    if (ComPtr<IProject> project = CurrentProject()) project->AddSourceDocument(AnsiToWide(dbLibPath));
    SaveDocumentAs(document.get(), true, "");
    if (ComPtr<IClient> client = GetClient()) client->CloseDocument(document.get());

    written = ExtractFileName(csvPath);
    return true;
}

// Once the records are written, the library gives up what they hold: equal
// components go, the kept ones take their database-library names and lose
// their parameters and footprint links.
void GiveUpRecordedData(ISch_Lib* library, const std::vector<ComPtr<ISch_Component>>& components,
                        const std::vector<TChange>& changes) {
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
}

// One row of the database table: "Name=Value" pairs joined by "|", the
// record's own three fields first, then its parameters and footprints.
AnsiString RowText(const TDBLibRecord& record) {
    AnsiString text = "Part Number=" + record.PartNumber + "|Library Ref=" + record.LibraryRef +
                      "|Library Path=" + record.LibraryPath;
    for (const auto& [name, value] : record.Parameters) text += "|" + name + "=" + value;
    for (size_t i = 0; i < record.Footprints.size(); ++i) {
        const AnsiString n = i == 0 ? AnsiString() : " " + IntToStr(int64_t(i + 1));
        text += "|Footprint Ref" + n + "=" + record.Footprints[i].first + "|Footprint Path" + n + "=" +
                record.Footprints[i].second;
    }
    return text;
}

// A row's text cannot carry a "|" (it ends a field) nor a "=" in a name (it
// ends the name): what holds one is cut there in the table, and the log
// says which.
void NoteCutFields(const TDBLibRecord& record) {
    auto note = [&](const AnsiString& what) {
        LogMessage(cLogWarning, what + " of " + record.PartNumber + " holds a character that ends a field of a "
                                       "database row (\"|\", or \"=\" in a name): the table has it cut there.");
    };
    if ((record.PartNumber + record.LibraryRef + record.LibraryPath).find('|') != AnsiString::npos)
        note("The record's name, library reference or library");
    for (const auto& [name, value] : record.Parameters)
        if (name.find_first_of("|=") != AnsiString::npos || value.find('|') != AnsiString::npos)
            note("The parameter " + name);
    for (const auto& [reference, path] : record.Footprints)
        if ((reference + path).find('|') != AnsiString::npos) note("The footprint " + reference);
}

// The records as a table of a copy of the install's empty database, filled
// through a new database-library document that the project gets. True when
// every record is in the table; what is written is named in written.
bool WriteDatabaseTable(const std::vector<const TDBLibRecord*>& records, const AnsiString& folder,
                        const AnsiString& fileName, AnsiString& written) {
    const AnsiString emptyDatabase = GetInstallFolder() + "Templates/Empty.mdb";
    const AnsiString databasePath = ImportTargetPath(folder, ChangeFileExt(fileName, ".MDB"));
    {
        std::error_code failed;
        const bool present = FileExists(emptyDatabase);
        if (!present || !std::filesystem::copy_file(emptyDatabase, databasePath,
                                                    std::filesystem::copy_options::overwrite_existing, failed)) {
            LogMessage(cLogError, "The empty database " + emptyDatabase + " could not be copied to " +
                                      ExtractFileName(databasePath) + ": " +
                                      (present ? AnsiString(failed.message()) : AnsiString("there is no such file")) +
                                      ". No database library is made; the schematic library keeps its "
                                      "parameters and footprints.");
            return false;
        }
    }
    AnsiString dbLibPath;
    ComPtr<IServerDocument> document;
    ComPtr<IDatabaseLibDocument> database = NewDatabaseLibDocument(folder, fileName, databasePath, dbLibPath, document);
    if (!database) return false;
    const AnsiString table = ChangeFileExt(ExtractFileName(dbLibPath), "");
    const WideString wideTable = AnsiToWide(table);
    AnsiString reason;
    auto done = [&](HRESULT hr) {
        if (SUCCEEDED(hr)) return true;
        reason = TakeErrorInfoText();
        if (reason.empty()) reason = "the host gave no reason";
        return false;
    };
    bool complete = done(database->OpenDatabase(AnsiToWide(databasePath))) && done(database->CreateTable(wideTable));
    for (size_t i = 0; complete && i < records.size(); ++i) {
        NoteCutFields(*records[i]);
        complete = done(database->AddRow(wideTable, AnsiToWide(RowText(*records[i]))));
    }
    // Closed whatever failed before; a failed close loses the rows.
    const HRESULT closed = database->CloseDatabase();
    if (complete)
        complete = done(closed);
    else if (FAILED(closed))
        TakeErrorInfoText();
    if (!complete)
        LogMessage(cLogError, "The table " + table + " of " + ExtractFileName(databasePath) + " was not written: " +
                                  reason + ". The schematic library keeps its parameters and footprints.");
    if (ComPtr<IProject> project = CurrentProject()) project->AddSourceDocument(AnsiToWide(dbLibPath));
    SaveDocumentAs(document.get(), true, "");
    if (ComPtr<IClient> client = GetClient()) client->CloseDocument(document.get());
    written = ExtractFileName(databasePath);
    return complete;
}

}  // namespace

void TOrvelLibrary::BuildDatabaseLibrary(ISch_Lib* library, ISch_Document* sheet, const AnsiString& libraryPath) {
    uint8_t kind = 0;
    if (ImporterOptions) ImporterOptions->GetOutputLibType(kind);
    if (kind == 0 || !library) return;
    const AnsiString fileName = ExtractFileName(libraryPath);
    const AnsiString pcbLibrary = ChangeFileExt(fileName, "." + DefaultExtension("PCBLIB", "PcbLib"));
    std::map<AnsiString, TDBLibRecord, TNoCase> records;
    std::vector<const TDBLibRecord*> recordOrder;  // as the components gave them
    std::map<AnsiString, AnsiString> kept;  // definition signature -> its component's library reference
    std::set<AnsiString, TNoCase> names;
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
    BeginProgress("Building " + ChangeFileExt(fileName, "." + DefaultExtension("DATABASELIB", "DbLib")),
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
        recordOrder.push_back(&record);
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

    const AnsiString folder = ExtractFilePath(libraryPath);
    AnsiString written;
    if (kind == 1) {
        if (!WriteDatabaseTable(recordOrder, folder, fileName, written)) return;
    } else if (!WriteDelimitedTable(records, folder, fileName, written)) {
        return;
    }
    GiveUpRecordedData(library, components, changes);
    SaveDocumentBinary(sheet, true);
    LogMessage(cLogEvent, IntToStr(int64_t(records.size())) + " records written to " + written + ".");
}


}  // namespace lintel
