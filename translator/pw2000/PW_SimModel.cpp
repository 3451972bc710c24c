/*
 * Holds simulation model data for imported devices and carries it to files and host
 * implementations. Models sit in a name-sorted list, where ResolveAlias finds the one another name
 * stands for. ReadPackage turns package text into pin number tables, and WriteText puts model text
 * on disk, with one TUniqueModelBuilder per file name telling repeated texts from variants.
 * FillImplementation hands names, file link and parameters to the host; writing comes before it,
 * since writing may change ModelFileName and NetlistTemplate. Steps report byte codes, 87 for a
 * model that is resolved or has its file.
 */
#include "PW_SimModel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "ByteOrderMark.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "PW_LibraryComponent.h"
#include "PW_SchObjectFactory.h"
#include "PW_Types.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

bool AllDigits(const AnsiString& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Texts that differ only in letter case or line ends are one model text.
AnsiString Normalised(const AnsiString& text) {
    // Carriage returns go everywhere, but newlines and blanks just at the very end, so inner
    // spacing still tells texts apart. The cast matters because toupper is undefined for negative
    // char values.
    AnsiString out;
    for (char c : text)
        if (c != '\r') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Binary mode keeps the bytes as they are, and the byte order mark is dropped so that it does not
// make equal texts differ.
bool ReadWholeText(const AnsiString& path, AnsiString& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    DropUtf8ByteOrderMark(text);
    return !in.bad();
}

TPlexwrighterLibrary* LibraryOf(TPWLibraryComponent* component) { return component ? component->Library() : nullptr; }

// A new host parameter added to the implementation; nullptr without a server.
ComPtr<ISch_Parameter> AddHostParameter(ISch_Implementation* implementation, const AnsiString& name,
                                        const AnsiString& value, int32_t first, int32_t second) {
    ComPtr<ISch_Parameter> parameter = NewSchObjectAs<ISch_Parameter>(eSchParameter);
    if (!parameter) return parameter;
    parameter->SetState_Name(AnsiToWide(name));
    parameter->SetState_Text(AnsiToWide(value));
    parameter->SetState_DisplaySetting1(first);
    parameter->SetState_DisplaySetting2(second);
    implementation->AddSchParameter(parameter.get());
    return parameter;
}

}  // namespace

// ---------------------------------------------------------------------------
// TParameterDataList

int32_t TParameterDataList::IndexOf(const AnsiString& name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameText(items_[i]->Name, name)) return static_cast<int32_t>(i);
    return -1;
}

// upperNames_ holds the upper-case names and decides on duplicates: the first parameter of a name
// stays, a later one is destroyed and gives -1. The set and items_ have to grow together.
int32_t TParameterDataList::Add(std::unique_ptr<TParameterData> parameter) {
    if (!parameter || !upperNames_.insert(UpperCase(parameter->Name)).second) return -1;
    items_.push_back(std::move(parameter));
    return static_cast<int32_t>(items_.size()) - 1;
}

int32_t TParameterDataList::AddParameter(const AnsiString& name, const AnsiString& value) {
    return AddParameterWithSettings(name, value, 0, 0);
}

// The settings come second before first here, the reverse of AddHostParameter; both are int32_t,
// so a swapped call still compiles.
int32_t TParameterDataList::AddParameterWithSettings(const AnsiString& name, const AnsiString& value, int32_t second,
                                                     int32_t first) {
    auto parameter = std::make_unique<TParameterData>();
    parameter->Name = name;
    parameter->Value = value;
    parameter->FirstSetting = first;
    parameter->SecondSetting = second;
    return Add(std::move(parameter));
}

// Merges rather than replaces: names already present keep their own value, and each new one gets a
// separate copy.
void TParameterDataList::CopyFrom(const TParameterDataList& other) {
    if (&other == this) return;
    for (const auto& p : other.items_) Add(std::make_unique<TParameterData>(*p));
}

// ---------------------------------------------------------------------------
// TConversionMap

void TConversionMap::SetDefaults() {
    items_.clear();
    static const char* const entries[][2] = {
        {"V SOURCE", "VSRC"},    {"I SOURCE", "ISRC"},    {"NLV SOURCE", "NLDS"}, {"NLI SOURCE", "NLDS"},
        {"V->V SOURCE", "VCVS"}, {"V->I SOURCE", "VCCS"}, {"I->V SOURCE", "CCVS"}, {"I->I SOURCE", "CCCS"},
        {"F->V SOURCE", "FCVS"}, {"+V", "VSRC2"},         {"BATTERY", "BATTERY"}, {"GROUND", "GND"}};
    for (const auto& e : entries) Add(e[0], e[1]);
}

// Gives -1 and keeps the old target when the source is known in any letter case; SetMapping is the
// way to change one.
int32_t TConversionMap::Add(const AnsiString& source, const AnsiString& target) {
    if (FindBySource(source)) return -1;
    items_.push_back({source, target});
    return static_cast<int32_t>(items_.size()) - 1;
}

const TConvertedData* TConversionMap::GetItem(int32_t index) const {
    return index >= 0 && index < Count() ? &items_[static_cast<size_t>(index)] : nullptr;
}

const TConvertedData* TConversionMap::FindBySource(const AnsiString& name) const {
    for (const TConvertedData& item : items_)
        if (SameText(item.Source, name)) return &item;
    return nullptr;
}

AnsiString TConversionMap::Convert(const AnsiString& name) const {
    const TConvertedData* item = FindBySource(name);
    return item ? item->Target : AnsiString();
}

// Add does nothing for a known source, so after it the source is listed either way and the loop
// sets its target.
void TConversionMap::SetMapping(const AnsiString& source, const AnsiString& target) {
    Add(source, target);
    for (TConvertedData& item : items_)
        if (SameText(item.Source, source)) {
            item.Target = target;
            return;
        }
}

// One map for the whole program, filled with the defaults on first use; a change made through the
// reference lasts until SetDefaults is called or the program ends.
TConversionMap& ConversionMap() {
    static TConversionMap map = [] {
        TConversionMap m;
        m.SetDefaults();
        return m;
    }();
    return map;
}

// ---------------------------------------------------------------------------
// TUniqueModelBuilder

AnsiString NumberedFileName(const AnsiString& path, int32_t n) {
    // Numbers the file name alone, so dots in folder names stay: lib.v1/amp.ckt with 2 gives
    // lib.v1/amp_2.ckt. The number goes in before each dot of the name, so a.b.ckt becomes
    // a_2.b_2.ckt.
    const size_t slash = path.find_last_of("/\\");
    const size_t start = slash == AnsiString::npos ? 0 : slash + 1;
    return path.substr(0, start) + ReplaceAllText(path.substr(start), ".", "_" + IntToStr(n) + ".");
}

// Texts and Files run parallel; an empty file slot tells MatchName to derive the name from the
// index.
void TUniqueModelBuilder::AddText(const AnsiString& text) {
    Texts.push_back(text);
    Files.emplace_back();
}

// False means the text was listed as a further variant whose file the caller must write; true
// means no new file is needed. An empty text, or a builder without texts, gives true and leaves
// MatchIndex as it was.
bool TUniqueModelBuilder::CheckText(const AnsiString& text) {
    if (text.empty() || Texts.empty()) return true;
    const AnsiString wanted = Normalised(text);
    for (size_t i = 0; i < Texts.size(); ++i)
        if (Normalised(Texts[i]) == wanted) {
            MatchIndex = static_cast<int32_t>(i);
            return true;
        }
    Texts.push_back(text);
    Files.emplace_back();
    ++VariantCount;
    return false;
}

AnsiString TUniqueModelBuilder::NewVariantName(const AnsiString& path) const { return NumberedFileName(path, VariantCount); }

// A recorded file goes first, because variant numbers that were passed over make the number in a
// name run ahead of the index. Without a record, index 0 is the plain path.
AnsiString TUniqueModelBuilder::MatchName(const AnsiString& path) const {
    if (MatchIndex >= 0 && static_cast<size_t>(MatchIndex) < Files.size() && !Files[static_cast<size_t>(MatchIndex)].empty())
        return Files[static_cast<size_t>(MatchIndex)];
    return MatchIndex == 0 ? path : NumberedFileName(path, MatchIndex);
}

void TUniqueModelBuilder::SetLastFile(const AnsiString& path) {
    if (!Files.empty()) Files.back() = path;
}

// ---------------------------------------------------------------------------
// Model list

bool AddModelToList(TSimModelList& list, std::unique_ptr<TSimModelData> model) {
    // The list stays sorted by CompareNaturalCaseSensitive, and FindModelInList needs the same
    // comparison for its binary search. A model whose name is there already is destroyed and gives
    // false.
    if (!model) return false;
    auto at = std::lower_bound(list.begin(), list.end(), model->ModelName,
                               [](const std::unique_ptr<TSimModelData>& m, const AnsiString& name) {
                                   return CompareNaturalCaseSensitive(m->ModelName, name) < 0;
                               });
    if (at != list.end() && (*at)->ModelName == model->ModelName) return false;
    // A plain pointer back to the list for ResolveAlias, so the list has to stay at its address
    // while its models use it.
    model->ModelList = &list;
    list.insert(at, std::move(model));
    return true;
}

const TSimModelData* FindModelInList(const TSimModelList& list, const AnsiString& name) {
    auto at = std::lower_bound(list.begin(), list.end(), name,
                               [](const std::unique_ptr<TSimModelData>& m, const AnsiString& n) {
                                   return CompareNaturalCaseSensitive(m->ModelName, n) < 0;
                               });
    return at != list.end() && (*at)->ModelName == name ? at->get() : nullptr;
}

// ---------------------------------------------------------------------------
// TSimModelData

TSimModelData::TSimModelData(TPWLibraryComponent* component) : Component(component) {
    // Without a component the fields keep their initial values. Otherwise they start as copies, so
    // ReadPackage can change them here and still find the device's own in Component.
    if (!component) return;
    TypeText = component->ModelReference;
    BusData = component->BusData;
    Package = component->Package;
    PinNumCount = component->PinNumDataCount;
    PartCount = component->PartCount;
    TemplateText = component->SpiceTemplate;
    SixthWord = component->SixthWord;
    PinNumData = component->PinNumData;
}

// Copies the model side; package data, Parameters, AliasOf and ModelList stay as they are.
// ResolveAlias copies the same fields apart from ModelName, so a new field needs a look at both.
void TSimModelData::Assign(const TSimModelData* other) {
    if (!other || other == this) return;
    ModelName = other->ModelName;
    SpicePrefix = other->SpicePrefix;
    Description = other->Description;
    NetlistTemplate = other->NetlistTemplate;
    ModelFileName = other->ModelFileName;
    ModelFileKind = other->ModelFileKind;
    ModelText = other->ModelText;
    Kind = other->Kind;
    SubKind = other->SubKind;
    PinMap = other->PinMap;
}

void TSimModelData::CopyPackageFrom(const TSimModelData& other) {
    TypeText = other.TypeText;
    BusData = other.BusData;
    Package = other.Package;
    PinNumCount = other.PinNumCount;
    PartCount = other.PartCount;
    PinNumData = other.PinNumData;
}

// Returns 0 when there is no list or no such model. ModelName stays this model's own, and
// FillImplementation reports the found name through AliasOf, a plain pointer that needs the found
// model to stay alive.
uint8_t TSimModelData::ResolveAlias(const AnsiString& name) {
    if (!ModelList) return 0;
    const TSimModelData* found = FindModelInList(*ModelList, name);
    if (!found) return 0;
    AliasOf = found;
    SpicePrefix = found->SpicePrefix;
    Description = found->Description;
    NetlistTemplate = found->NetlistTemplate;
    ModelFileName = found->ModelFileName;
    ModelFileKind = found->ModelFileKind;
    ModelText = found->ModelText;
    Kind = found->Kind;
    SubKind = found->SubKind;
    PinMap = found->PinMap;
    // Own parameters were there first and win over the found model's. For a subcircuit the found
    // text is then written with this combined set, which may give a further file variant.
    Parameters.CopyFrom(found->Parameters);
    if (!IsModel) WriteSubcircuitWithParams();
    CopyPackageFrom(*found);
    return 87;
}

// Reads "NAME=NUMBER" entries of bus data into "NUMBERb" tokens; 111 for a
// malformed entry (the others are still read).
uint8_t TSimModelData::ReadPowerPins(const AnsiString& oldBus, const AnsiString& newBus, int32_t& largest) {
    uint8_t result = 0;
    // Turns VCC=16;GND=8 into 16b and 8b. Numbers of more than 9 digits are refused, which keeps
    // the value within int32_t. track is set for the new bus alone, since largest concerns the
    // pins in use after the change.
    auto tokens = [&](const AnsiString& bus, bool track) {
        std::vector<AnsiString> list;
        if (bus.empty()) return list;
        for (const AnsiString& entry : SplitAtChar(bus, ';')) {
            const std::vector<AnsiString> parts = SplitAtChar(entry, '=');
            if (parts.size() != 2 || !AllDigits(Trim(parts[1])) || Trim(parts[1]).size() > 9) {
                ErrorDetailText = entry;
                result = 111;
                continue;
            }
            list.push_back(Trim(parts[1]) + "b");
            if (track) largest = std::max(largest, TextToInteger(Trim(parts[1])));
        }
        return list;
    };
    if (oldBus == newBus) {
        tokens(newBus, true);
        return result;
    }
    if (TemplateText.empty()) return 0;
    const std::vector<AnsiString> before = tokens(oldBus, false);
    const std::vector<AnsiString> after = tokens(newBus, true);
    // Old and new tokens are paired by position: with VCC=14 changed to VCC=16, 14b in the
    // template becomes 16b.
    if (after.size() == before.size()) {
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) TemplateText = ReplaceAllText(TemplateText, before[i], after[i]);
    } else if (after.size() < before.size() && Component) {
        // Fewer entries than before cannot be paired, so bus data and template go back to the
        // device's own, which also undoes the BusData that ReadPackage has just set. With more
        // entries the template stays as it is.
        BusData = Component->BusData;
        TemplateText = Component->SpiceTemplate;
    }
    return result;
}

// Without PKG: nothing changes and the result is 0. From TYPE:DIG PKG:DIP14 the type is kept with
// its prefix, as TYPE:DIG, and the package is DIP14 alone.
uint8_t TSimModelData::ReadPackage(const AnsiString& text) {
    const size_t pkg = text.find("PKG:");
    if (text.empty() || pkg == AnsiString::npos) return 0;
    const size_t type = text.find("TYPE:");
    if (type != AnsiString::npos) {
        const size_t end = text.find(' ', type);
        TypeText = text.substr(type, end == AnsiString::npos ? AnsiString::npos : end - type);
    }
    size_t at = pkg + 4;
    while (at < text.size() && text[at] == ' ') ++at;
    const size_t nameEnd = text.find(' ', at);
    Package = text.substr(at, nameEnd == AnsiString::npos ? AnsiString::npos : nameEnd - at);
    // A text that ends with the package name leaves bus data, part count and pin numbers alone.
    if (nameEnd == AnsiString::npos) return 0;

    uint8_t result = 0;
    int32_t largestPower = 0;
    const AnsiString rest = text.substr(nameEnd);
    const size_t open = rest.find('[');
    const size_t close = open == AnsiString::npos ? AnsiString::npos : rest.find(']', open);
    if (close != AnsiString::npos) {
        const AnsiString newBus = rest.substr(open + 1, close - open - 1);
        const AnsiString oldBus = BusData;
        BusData = newBus;
        result = ReadPowerPins(oldBus, newBus, largestPower);
    }

    // Pin groups: "(" ... ")", each next one searched from the last "(".
    PartCount = 0;
    std::vector<AnsiString> fields;
    const bool bracketWithoutEnd = open != AnsiString::npos && close == AnsiString::npos;
    if (!bracketWithoutEnd) {
        size_t from = open != AnsiString::npos ? open : 0;
        for (;;) {
            const size_t start = rest.find('(', from);
            if (start == AnsiString::npos) break;
            const size_t end = rest.find(')', start + 1);
            if (end == AnsiString::npos) break;
            // For (A:1,2(B:3,4) the first pass drops the text up to the colon, cuts at the inner
            // parenthesis and keeps 1 and 2; the next pass starts just after the first parenthesis
            // and reads 3 and 4.
            AnsiString group = rest.substr(start + 1, end - start - 1);
            const size_t colon = group.find(':');
            if (colon != AnsiString::npos) group = group.substr(colon + 1);
            // A group holding a further "(" ends there; that "(" starts the next group.
            const size_t inner = group.find('(');
            if (inner != AnsiString::npos) group = group.substr(0, inner);
            for (const AnsiString& f : SplitFields(group, ",. ")) fields.push_back(f);
            ++PartCount;
            from = start + 1;
        }
    }
    if (open == AnsiString::npos && rest.find('(') == AnsiString::npos) fields = SplitFields(rest, ",. ");

    const int32_t a = Component ? Component->DirectionPinCount : 0;
    const int32_t n = static_cast<int32_t>(fields.size());
    const bool digits = std::all_of(fields.begin(), fields.end(), AllDigits);
    // a is the pin count of one part. PinNumData keeps its first a + 1 entries, and part p,
    // counted from 1, has its pins at p * a + 1 to p * a + a: with a = 3 and six fields there are
    // 10 entries, part 1 at 4 to 6 and part 2 at 7 to 9.
    if (n >= 1 && a >= 1 && n % a == 0 && digits && n <= 100000) {
        PinNumCount = n + a + 1;
        PinNumData.resize(static_cast<size_t>(PinNumCount), 0);
        int32_t largest = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t v = TextToInteger(fields[static_cast<size_t>(i)]);
            PinNumData[static_cast<size_t>(a + 1 + i)] = v == cInvalidInteger ? 0 : v;
            if (v != cInvalidInteger && v < 512) largest = std::max(largest, v);
        }
        PartCount = n / a;
        if (PartCount == 1) SixthWord = 1;
        int32_t next = largest;
        // Fresh numbers go up from the largest pin read below 512 and step over the largest power
        // pin. Pins 1,2,2,3 with power pin 4 on a four-pin part give 1,2,5,3.
        auto fresh = [&] {
            ++next;
            if (next == largestPower && largestPower > 0) ++next;
            return next;
        };
        // Each entry equal to an earlier non-zero one of the range takes a fresh number.
        auto renumber = [&](size_t first, size_t last) {
            std::unordered_set<int32_t> seen;
            for (size_t j = first; j <= last; ++j) {
                if (seen.count(PinNumData[j])) PinNumData[j] = fresh();
                if (PinNumData[j] != 0) seen.insert(PinNumData[j]);
            }
        };
        if (PartCount > 1) {
            // Each part is checked on its own, so parts may share a number, while next runs on
            // across them and no fresh number is given twice.
            for (int32_t p = 1; p <= PartCount; ++p)
                renumber(static_cast<size_t>(p * a + 1), static_cast<size_t>(p * a + a));
        } else if (PinNumCount > 3) {
            renumber(static_cast<size_t>(a + 1), static_cast<size_t>(n + a));
        }
    } else if (a < 1 || (n > 0 && n % a != 0)) {
        // The fields do not fill whole parts, so the device's part count replaces the number of
        // groups counted above; the pin numbers stay as they were.
        PartCount = Component ? Component->PartCount : 0;
    }
    return result;
}

void TSimModelData::BuildParamsClause() {
    // The leading blank separates the clause from the .SUBCKT line it is appended to. Parameters
    // A=1 and B=2 give " PARAMS: A=1 B=2".
    AnsiString clause = " PARAMS: ";
    for (size_t i = 0; i < Parameters.Count(); ++i)
        clause += Parameters.Item(i).Name + "=" + Parameters.Item(i).Value + " ";
    ParamsClause = TrimRight(clause);
}

void TSimModelData::BuildNetlistParams() {
    // For a parameter GAIN this gives " #|PARAMS:| ?GAIN|GAIN=@GAIN|". It refers to the parameter
    // by name; the value travels as a host parameter.
    AnsiString text = " #|PARAMS:|";
    for (size_t i = 0; i < Parameters.Count(); ++i) {
        const AnsiString& name = Parameters.Item(i).Name;
        text += " ?" + name + "|" + name + "=@" + name + "|";
    }
    NetlistParams = text;
}

// Gives 0 with nothing written for a plain model or without parameters. ModelText itself is not
// changed, so a later call starts from the plain text and the clause is not added twice.
uint8_t TSimModelData::WriteSubcircuitWithParams() {
    if (Parameters.Count() == 0 || IsModel) return 0;
    BuildParamsClause();
    BuildNetlistParams();
    AnsiString changed;
    bool appended = false;
    for (AnsiString line : SplitAtChar(ModelText, '\n')) {
        // The carriage return comes off first, or the clause would land behind it. The first
        // .SUBCKT line gets the clause; subcircuits further down keep theirs as it is.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!appended && line.find(".SUBCKT") != AnsiString::npos) {
            line += ParamsClause;
            appended = true;
        }
        changed += line + "\n";
    }
    const uint8_t code = WriteText(changed);
    NetlistTemplate = NetlistParams;
    return code;
}

uint8_t TSimModelData::WriteModelFile() {
    if (!IsModel && Parameters.Count() > 0) return WriteSubcircuitWithParams();
    return WriteText(ModelText);
}

// Writes the text under the model's file name, once per distinct text. A
// file that this import did not write is never replaced: a different text
// takes the next free variant name instead.
uint8_t TSimModelData::WriteText(const AnsiString& text) {
    TPlexwrighterLibrary* library = LibraryOf(Component);
    if (!library || ModelFileName.empty()) {
        ErrorDetailText = ModelName;
        return 126;
    }
    // True for a file on disk that this import did not write and whose text differs. One that
    // cannot be read counts as foreign too, so in doubt it is left alone.
    auto foreign = [&](const AnsiString& path) {
        if (library->WrittenModelFiles.count(path) || !FileExists(path)) return false;
        AnsiString existing;
        return !ReadWholeText(path, existing) || Normalised(existing) != Normalised(text);
    };
    auto write = [&](const AnsiString& path) -> uint8_t {
        ComPtr<IProject> project = ImportContext().Project;
        if (!library->WrittenModelFiles.count(path) && FileExists(path)) {  // it holds this text already
            if (project) project->AddSourceDocument(AnsiToWide(path));
            return 87;
        }
        TTextFileWriter writer(path, text);
        if (!writer.Write()) {
            ErrorDetailText = path + " (the file could not be written)";
            // With the name cleared, FillImplementation makes no link to the missing file.
            ModelFileName.clear();
            return 112;
        }
        library->WrittenModelFiles.insert(path);
        if (project) project->AddSourceDocument(AnsiToWide(path));
        return 87;
    };

    // A copy, because ModelFileName may change or be cleared below while the builder stays listed
    // under the first name.
    const AnsiString base = ModelFileName;
    auto listed = library->ModelFiles.find(base);
    TUniqueModelBuilder* builder = nullptr;
    if (listed != library->ModelFiles.end()) {
        builder = listed->second.get();
        if (!builder) {
            ErrorDetailText = ModelName;
            return 126;
        }
        // On a match the model takes over the file name of the earlier text and nothing is
        // written.
        if (builder->CheckText(text)) {
            ModelFileName = builder->MatchName(base);
            return 87;
        }
    } else {
        auto made = std::make_unique<TUniqueModelBuilder>();
        builder = made.get();
        builder->AddText(text);
        library->ModelFiles.emplace(base, std::move(made));
        if (!foreign(base)) {
            const uint8_t code = write(base);
            if (code != 87) library->ModelFiles.erase(base);
            return code;
        }
        // The base name belongs to a foreign file, so even the first text goes to a numbered name.
        // On the other path CheckText has raised the count already.
        ++builder->VariantCount;
    }
    AnsiString target = builder->NewVariantName(base);
    for (int32_t guard = 0; foreign(target) && guard < 10000; ++guard) {
        ++builder->VariantCount;
        target = builder->NewVariantName(base);
    }
    builder->SetLastFile(target);
    ModelFileName = target;
    const uint8_t code = write(target);
    if (code != 87) {
        // A text that is in no file is not listed: the next model with it tries again.
        if (builder->Texts.size() <= 1) {
            library->ModelFiles.erase(base);
        } else {
            // Both lists shrink together to stay parallel. VariantCount is not lowered, so the
            // next attempt takes a new number.
            builder->Texts.pop_back();
            builder->Files.pop_back();
        }
    }
    return code;
}

// Adds its parameters without looking for existing ones, so a second call on the same
// implementation would add them again; UpdateNetlistParameters handles one already filled. 105
// means there is no implementation or it yields no handle.
uint8_t TSimModelData::FillImplementation(ISch_Implementation* implementation) {
    TSchObjectHandle handle = nullptr;
    if (!implementation || FAILED(implementation->ObjectReference(handle)) || !handle) return 105;
    implementation->SetState_Description(AnsiToWide(Description));
    implementation->SetState_ModelName(AnsiToWide(AliasOf ? AliasOf->ModelName : ModelName));
    implementation->ClearAllDatafileLinks();
    if (!ModelFileName.empty() && (SameText(ModelFileKind, "MDL") || SameText(ModelFileKind, "CKT"))) {
        WideString reported;
        // Read back so that the link carries the model name as the host reports it.
        implementation->GetState_ModelName(reported);
        implementation->AddDataFileLink(reported, AnsiToWide(ModelFileName), AnsiToWide(UpperCase(ModelFileKind)));
    }
    implementation->SetState_MapAsString(AnsiToWide(PinMap));
    auto add = [&](const AnsiString& name, const AnsiString& value, int32_t first, int32_t second) {
        AddHostParameter(implementation, name, value, first, second);
    };
    add("Kind", Kind, 0, 0);
    add("SubKind", SubKind, 0, 0);
    add("Spice Prefix", SpicePrefix, 0, 0);
    add("Netlist", NetlistTemplate, 0, 0);
    for (size_t i = 0; i < Parameters.Count(); ++i) {
        const TParameterData& p = Parameters.Item(i);
        add(p.Name, p.Value, p.FirstSetting, p.SecondSetting);
    }
    return 0;
}

uint8_t TSimModelData::UpdateNetlistParameters(ISch_Implementation* implementation) {
    TSchObjectHandle handle = nullptr;
    if (!implementation || FAILED(implementation->ObjectReference(handle)) || !handle) return 105;
    // Parameters are gathered and the iterator destroyed before set adds new ones, so the walk
    // does not run over a changing collection.
    std::vector<ComPtr<ISch_Parameter>> existing;
    if (ComPtr<ISch_Iterator> iterator =
            ComFetch<ISch_Iterator>([&](ISch_Iterator*& r) { return implementation->SchIterator_Create(r); })) {
        iterator->AddObjectKindFilter(MkSet({eSchParameter}));
        ComPtr<ISch_BasicContainer> object =
            ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return iterator->FirstSchObject(r); });
        while (object) {
            if (ComPtr<ISch_Parameter> parameter = object.as<ISch_Parameter>()) existing.push_back(parameter);
            object = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return iterator->NextSchObject(r); });
        }
        implementation->SchIterator_Destroy(iterator.get());
    }
    // Matches names with their case. A parameter found gets a new text and keeps its settings;
    // first and second matter for a new one, which joins existing so that a repeated name updates
    // it. Host parameters that Parameters does not name are left alone.
    auto set = [&](const AnsiString& name, const AnsiString& value, int32_t first, int32_t second) {
        for (const auto& parameter : existing) {
            WideString n;
            parameter->GetState_Name(n);
            if (WideToAnsiString(n) == name) {
                parameter->SetState_Text(AnsiToWide(value));
                return;
            }
        }
        if (ComPtr<ISch_Parameter> parameter = AddHostParameter(implementation, name, value, first, second))
            existing.push_back(parameter);
    };
    set("Netlist", NetlistTemplate, 0, 0);
    for (size_t i = 0; i < Parameters.Count(); ++i) {
        const TParameterData& p = Parameters.Item(i);
        set(p.Name, p.Value, p.FirstSetting, p.SecondSetting);
    }
    return 0;
}
