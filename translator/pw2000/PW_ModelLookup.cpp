// The SPICE models of a library device, looked up in the Plexwrighter model
// files of the models folder (".MOD" models, ".SUB" subcircuits): the file
// named after the device's model, its definitions, aliases, parameter lines
// that point into model library files, and the files a model needs. Each
// model found becomes a model data in the device's model list, with its text
// written to the host models folder.
#include "ByteOrderMark.h"
#include "PW_ModelLookup.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "Forms.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "PW_LibraryComponent.h"
#include "PW_SimModel.h"
#include "PW_Types.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "SysUtils.h"
#include "WinFiles.h"

// ---------------------------------------------------------------------------
// Files

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 have where char is signed.
AnsiString UpperText(const AnsiString& text) {
    AnsiString out = text;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// stat follows symbolic links, so a link to a file passes, while a folder that happens to be named
// like a model file does not.
bool IsRegularFile(const AnsiString& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Accepts a name only if it denotes an entry directly inside the folder it is appended to: no
// separators of either kind, no "." or "..", no control characters. Names taken from model files
// go through this before a path is built from them. The cast lets bytes above 127 pass.
bool IsPlainFileName(const AnsiString& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < ' ') return false;
    return true;
}

// The folder is listed on first use and the list is kept, with upper-case names leading to the
// names on disk. Lookups thus ignore case even where the file system does not, but a file created
// after the listing is not found through this cache.
AnsiString TModelFileCache::Find(const AnsiString& folder, const AnsiString& name) {
    if (!IsPlainFileName(name)) return AnsiString();
    auto listed = folders_.find(folder);
    if (listed == folders_.end()) {
        std::map<AnsiString, AnsiString> names;
        // A folder that cannot be opened is stored as an empty list, so it is not tried again.
        if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const AnsiString found = entry->d_name;
                names.emplace(UpperText(found), found);  // the first of names equal but for case
            }
            ::closedir(dir);
        }
        listed = folders_.emplace(folder, std::move(names)).first;
    }
    auto it = listed->second.find(UpperText(name));
    if (it == listed->second.end()) return AnsiString();
    const AnsiString path = IncludeTrailingPathDelimiter(folder) + it->second;
    return IsRegularFile(path) ? path : AnsiString();
}

// The text is read once per path. A file that cannot be opened is remembered as nullptr, so the
// failure is not repeated. The returned pointer belongs to the cache and stays valid when further
// files are added, because map nodes do not move.
const AnsiString* TModelFileCache::Text(const AnsiString& path) {
    auto it = texts_.find(path);
    if (it == texts_.end()) {
        std::unique_ptr<AnsiString> text;
        std::ifstream in(path, std::ios::binary);
        if (in) {
            text = std::make_unique<AnsiString>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (in.bad()) text.reset();
            else DropUtf8ByteOrderMark(*text);
        }
        it = texts_.emplace(path, std::move(text)).first;
    }
    return it->second.get();
}

// Without an output folder of its own, the model falls back to the folder of the target project
// file. The result can still be empty, and the code that writes files has to test for that.
AnsiString HostModelsFolder(const TPlexwrighterDataModel* model) {
    AnsiString folder = model ? model->ModelOutputFolder : AnsiString();
    if (folder.empty()) folder = ExtractFilePath(TargetProjectFileName());
    return folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}

// Keeps the first eight letters and digits in upper case and passes over other characters, so
// 2N-3904 becomes 2N3904. A ":" ends the name early.
AnsiString ModelFileStem(const AnsiString& name) {
    AnsiString stem;
    size_t stop = 0;
    for (; stop < name.size(); ++stop) {
        const char c = name[stop];
        if (c == ':' || stem.size() == 8) break;
        if (IsLetterOrDigit(c)) stem += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // An empty name, one that starts with ":" and one without a letter or digit all end here.
    if (stop == 0 || stem.empty()) return "*";
    if (stop < name.size()) {
        // The last digit of a long name stands for the last character kept:
        // MJE13005A1 is kept as MJE13001.
        size_t remaining = 0;
        // The marks "~" and ":" are not counted, so a mark at the very end does not hide the
        // digit: for MJE13005A1~ the count is 2 and position 10 still holds the "1".
        for (size_t i = stop; i < name.size(); ++i)
            if (name[i] != '~' && name[i] != ':') ++remaining;
        const size_t p = stop + remaining;  // 1-based position (stop - 1 + 1) + remaining
        if (p >= 1 && p <= name.size() && IsDigit(name[p - 1])) stem.back() = name[p - 1];
    }
    return stem;
}

// ---------------------------------------------------------------------------
// The lookup of one device

namespace {

// An empty part is refused explicitly, because find reports an empty text as present in every
// line.
bool Holds(const AnsiString& line, const AnsiString& part) { return !part.empty() && line.find(part) != AnsiString::npos; }

std::vector<AnsiString> Words(const AnsiString& line) { return SplitFields(line, " \t"); }

AnsiString CutAtBlank(const AnsiString& text) {
    const size_t at = text.find_first_of(" \t");
    return at == AnsiString::npos ? text : text.substr(0, at);
}

// The model file name of a model: the characters that cannot stand in it
// replaced by "_".
AnsiString OutputName(const AnsiString& modelName, bool subcircuit) {
    AnsiString name = modelName;
    // The two-byte UTF-8 form of the plus-minus sign must be replaced before the single byte B1
    // below. The other way round, its first byte would be left in the name. A subcircuit LM358/NS
    // is written to LM358_NS.ckt.
    if (subcircuit) name = ReplaceAllText(name, "\xC2\xB1", "_");
    return ReplaceChars(name, subcircuit ? AnsiString("/\\.,:;+-\xB1") : AnsiString("/\\.,:;+-"), '_') +
           (subcircuit ? ".ckt" : ".mdl");
}

// The lookup of one device, made anew for each FindModels call. Run settles the class and name,
// opens the model file and lets ReadAll call ReadOne until the file ends. ReadOne ends at an
// alias, at a .PARAM line that leads through Extract into a library file, or at a definition in
// the file itself. The last two meet in Finish, which writes the model and appends it to the
// device's Models. The device, data model and cache are only referenced and must outlive the
// object.
class TModelLookup {
public:
    TModelLookup(TPWLibraryComponent& device, TPlexwrighterDataModel& model, TModelFileCache& cache)
        : d_(device), m_(model), cache_(cache), library_(device.Library()), libraryReader_("", cFileCodeCircuit) {}

    uint8_t Run();

private:
    uint8_t ClassAndName();
    uint8_t OpenModelFile(TTextFileReader& reader);
    bool OpenInFolder(TTextFileReader& reader, const AnsiString& name);
    uint8_t ReadAll(TTextFileReader& reader);
    uint8_t ReadOne(TTextFileReader& reader);
    uint8_t ReadParameterLine(TTextFileReader& reader, const AnsiString& line, const std::vector<AnsiString>& collected,
                              TSimModelData& prepared);
    uint8_t ReadDefinition(TTextFileReader& reader, const AnsiString& line, std::vector<AnsiString>& collected,
                           std::unique_ptr<TSimModelData> data);
    uint8_t Extract(TTextFileReader& library, const TSimModelData& prepared, bool subcircuit, AnsiString packageLine);
    uint8_t Finish(std::unique_ptr<TSimModelData> data, const std::vector<AnsiString>& collected, bool subcircuit,
                   AnsiString packageLine);
    uint8_t AddBraceParameters(const AnsiString& text, TSimModelData& data);
    uint8_t CopyNeededFiles(const AnsiString& line);
    void PassDefinition(TTextFileReader& reader);
    void Refuse(const AnsiString& name, const AnsiString& file);
    void Report(uint8_t code) {
        if (library_) library_->ReportError(code);
    }

    TPWLibraryComponent& d_;
    TPlexwrighterDataModel& m_;
    TModelFileCache& cache_;
    TPlexwrighterLibrary* library_;
    char classLetter_ = ' ';
    AnsiString modelName_;
    // True for .MODEL devices, false for .SUBCKT devices. It selects the keyword, the file
    // extension and the way the end of a definition is found.
    bool isModel_ = true;
    AnsiString classKeyword_;
    // Above 0 while an alias file is being read. Aliases found in there are not followed, so files
    // that name each other cannot recurse.
    int32_t depth_ = 0;
    AnsiString folder_;
    AnsiString hostFolder_;
    // Stays loaded between .PARAM lines. When the next line names the same library file, the
    // search goes on from where the last model ended.
    TTextFileReader libraryReader_;
};

uint8_t TModelLookup::ClassAndName() {
    const char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(d_.SpicePrefix)));
    switch (prefix) {
        case 'A': case 'O': case 'S': case 'U': case 'W': case 'X': case 'D': classLetter_ = ' '; break;
        case 'C': case 'R':
            classLetter_ = ' ';
            // A capacitor or resistor whose template has no "%M" takes no model name, so the
            // lookup ends with 90 and the template as detail text. An empty template does not
            // count as one without "%M".
            if (d_.SpiceTemplateOffset > 0 && !d_.SpiceTemplate.empty() && !Holds(d_.SpiceTemplate, "%M")) {
                ErrorDetailText = d_.SpiceTemplate;
                return 90;
            }
            break;
        default: classLetter_ = IsLowerLetter(d_.SpicePrefix) ? 'P' : 'N'; break;
    }
    modelName_.clear();
    const AnsiString reference = d_.ModelReferenceOffset > 0 ? UpperText(d_.ModelReference) : AnsiString();
    const size_t alias = reference.find("ALIAS:");
    if (alias != AnsiString::npos) {
        // "ALIAS:", the prefix letter, then the name; a "|" joins the
        // characters after it (up to a blank) to the name.
        size_t i = alias + 7;
        // The start skips the six characters of "ALIAS:" and the prefix letter. "ALIAS:Q2N2222 X"
        // gives 2N2222, and "ALIAS:XLM|-741" gives LM-741, where the "|" lets the hyphen through.
        // A reference that ends too early leaves the name empty.
        for (; i < reference.size(); ++i) {
            const char c = reference[i];
            if (IsLetterOrDigit(c) || c == '_') {
                modelName_ += c;
            } else if (c == '|') {
                for (++i; i < reference.size() && reference[i] != ' '; ++i) modelName_ += reference[i];
                break;
            } else {
                break;
            }
        }
    } else {
        modelName_ = d_.Name;
        // Drops the "-" that may close a device name, as it is not part of the model name.
        if (!modelName_.empty() && modelName_.back() == '-') modelName_.pop_back();
    }
    // Only the prefix X, in either case, stands for a subcircuit.
    isModel_ = prefix != 'X';
    classKeyword_ = isModel_ ? ".MODEL" : ".SUBCKT";
    return 0;
}

// The reader is changed only when the text is at hand, so after a failure it still holds its
// former file. FileName receives the real path, which error texts and the reuse test in
// ReadParameterLine rely on.
bool TModelLookup::OpenInFolder(TTextFileReader& reader, const AnsiString& name) {
    const AnsiString path = cache_.Find(folder_, name);
    if (path.empty()) return false;
    const AnsiString* text = cache_.Text(path);
    if (!text) return false;
    reader.FileName = path;
    reader.LoadText(*text);
    return true;
}

uint8_t TModelLookup::OpenModelFile(TTextFileReader& reader) {
    if (!IsLetter(d_.SpicePrefix)) {
        // A missing prefix means that the device needs no model (86). Any other character that is
        // not a letter is an error in the record (93).
        if (d_.SpicePrefix == '\0' || d_.SpicePrefix == ' ') return 86;
        ErrorDetailText = "Invalid SPICE prefix [" + AnsiString(1, d_.SpicePrefix) + "] for component [" + d_.Name + "]";
        return 93;
    }
    const AnsiString own = ModelFileStem(modelName_) + (isModel_ ? ".MOD" : ".SUB");
    if (!OpenInFolder(reader, own)) {
        // A subcircuit must have its own file. A model may still be found in the file named after
        // the kind its prefix letter stands for, and a letter without such a kind needs no model.
        if (!isModel_) {
            ErrorDetailText = folder_ + own;
            return 96;
        }
        const AnsiString fallback = SpiceModelKindOfLetter(d_.SpicePrefix, true);
        if (fallback.empty()) return 86;
        if (!OpenInFolder(reader, fallback + ".MOD")) return 96;
    }
    // Read only a file that holds a line of the device's class.
    AnsiString line;
    // Returns 0 in both cases: with the reader at its start when a fitting line was found, and at
    // its end when there was none. Run tells them apart by AtEnd.
    for (;;) {
        reader.ReadLine(line);
        if (line == EndOfDataLine() || !reader.Loaded) return 0;
        line = UpperText(line);
        if (!line.empty() && line[0] == '.' && Holds(line, classKeyword_)) break;
        const std::vector<AnsiString> words = Words(line);
        // The comparison works as an exclusive or: a .PARAM line whose name starts with X fits a
        // subcircuit device only, any other .PARAM line fits a model device only.
        if (Holds(line, ".PARAM") && words.size() >= 2 && ((words[1][0] == 'X') != isModel_)) break;
    }
    // Goes back to the top, because the lines before the one found may hold aliases, parameters or
    // comments that belong to the model.
    reader.Rewind();
    return 0;
}

void TModelLookup::Refuse(const AnsiString& name, const AnsiString& file) {
    ErrorDetailText = name + " - the name leads out of the models folder, in model file [" + file + "]";
    Report(114);
}

uint8_t TModelLookup::Run() {
    folder_ = m_.ModelsFolder;
    hostFolder_ = HostModelsFolder(&m_);
    // This comes before the test of ImportModels, so a passive without a model returns 90 even
    // when no models are imported.
    if (const uint8_t code = ClassAndName()) return code;
    if (!m_.ImportModels || folder_.empty()) return 86;
    if (!DirectoryExists(folder_)) {
        // Said once per import; the devices are built without models.
        if (library_ && !library_->ModelsFolderReported) {
            ErrorDetailText = folder_;
            Report(97);
            library_->ModelsFolderReported = true;
        }
        return 86;
    }
    TTextFileReader reader("", cFileCodeCircuit);
    if (const uint8_t code = OpenModelFile(reader)) return code;
    // At its end already, the file holds no line of the device's class. That is worth a warning
    // but is no failure, so the device can still be built without a model.
    if (reader.AtEnd() && d_.Models.empty()) {
        PWLog(cLogWarning, "No model for [" + d_.Name + "] in model file [" + reader.FileName + "]");
        return 0;
    }
    depth_ = 0;
    const uint8_t last = ReadAll(reader);
    PWSetStatus(3, AnsiString());
    // Models already found are kept when a later one fails (it was reported).
    return d_.Models.empty() ? last : 87;
}

// Each failure is reported here and reading goes on with the next definition, so one bad model
// does not cost the device the others. 0 and 87 are no failures. The code returned is that of the
// last definition, not of the worst.
uint8_t TModelLookup::ReadAll(TTextFileReader& reader) {
    uint8_t last = 0;
    while (!reader.AtEnd()) {
        const int32_t before = reader.Position;
        last = ReadOne(reader);
        if (last != 0 && last != 87) Report(last);
        if (reader.Position <= before && !reader.AtEnd()) break;  // no line was taken: stop rather than loop
    }
    return last;
}

// Takes name=value pairs from the first pair of braces: "*{IS=1E-14 BF=200}" adds IS and BF. A
// text without both braces adds nothing and is fine. A pair without a name ends with 107, one
// without a value with 108, and the pairs before it stay added.
uint8_t TModelLookup::AddBraceParameters(const AnsiString& text, TSimModelData& data) {
    const size_t open = text.find('{');
    const size_t close = open == AnsiString::npos ? AnsiString::npos : text.find('}', open);
    if (close == AnsiString::npos) return 0;
    for (const AnsiString& pair : Words(text.substr(open + 1, close - open - 1))) {
        const size_t eq = pair.find('=');
        const AnsiString name = eq == AnsiString::npos ? pair : pair.substr(0, eq);
        const AnsiString value = eq == AnsiString::npos ? AnsiString() : pair.substr(eq + 1);
        if (name.empty()) {
            ErrorDetailText = pair;
            return 107;
        }
        if (value.empty()) {
            ErrorDetailText = pair;
            return 108;
        }
        data.Parameters.AddParameter(name, value);
    }
    return 0;
}

// The files an "XSIMCODE" clause names by "{MODEL_PATH}" are copied beside
// the written models; 86 when one could not be written.
uint8_t TModelLookup::CopyNeededFiles(const AnsiString& line) {
    const size_t clause = line.find("XSIMCODE");
    if (clause == AnsiString::npos) return 0;
    const size_t open = line.find('(', clause);
    if (open == AnsiString::npos) return 0;
    const size_t close = line.find(')', open);
    const AnsiString values = line.substr(open + 1, close == AnsiString::npos ? AnsiString::npos : close - open - 1);
    // Commas are turned into blanks, so both separate the values.
    for (AnsiString value : Words(ReplaceAllText(values, ",", " "))) {
        const size_t at = value.find("{MODEL_PATH}");
        if (at == AnsiString::npos) continue;
        // From "{MODEL_PATH}TTL.SCB" in quotes, the part up to the closing brace and the quotes
        // are removed, which leaves TTL.SCB. The line is in upper case by now, so the file is
        // found only because the cache ignores case.
        AnsiString name = ReplaceAllText(value.substr(at), "{MODEL_PATH}", "");
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        if (!IsPlainFileName(name)) {
            Refuse(name, line);
            continue;
        }
        // Nothing is copied without a host folder, or when the file is there under any spelling.
        if (hostFolder_.empty() || !cache_.Find(hostFolder_, name).empty()) continue;
        const AnsiString source = cache_.Find(folder_, name);
        const AnsiString* text = source.empty() ? nullptr : cache_.Text(source);
        // A needed file that is missing from the models folder is passed over without an error.
        if (!text) continue;
        const AnsiString target = hostFolder_ + ExtractFileName(source);
        // The cached listing of the host folder may be older than files written during this
        // import, so the disk is asked once more before a file is written.
        if (FileExists(target)) continue;
        TTextFileWriter writer(target, *text);
        if (!writer.Write()) return 86;
        // Records the copy as a file of this import, then adds it to the project if there is one.
        if (library_) library_->WrittenModelFiles.insert(target);
        if (ComPtr<IProject> project = ImportContext().Project) project->AddSourceDocument(AnsiToWide(target));
    }
    return 0;
}

// After an alias file: the definition that follows in this file is the
// alias's own and is passed over.
void TModelLookup::PassDefinition(TTextFileReader& reader) {
    AnsiString line;
    reader.ReadLine(line);
    if (line == EndOfDataLine()) return;
    // The next line opens no definition of this class, so it is given back for ReadOne.
    if (!Holds(UpperText(line), classKeyword_)) {
        reader.BackLines(1);
        return;
    }
    // The opening line counts as level 1. Inner .SUBCKT lines raise the level, and the .ENDS that
    // brings it to 0 ends the definition. A model ends at the first line that does not start with
    // "+".
    int32_t nesting = 1;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        if (line == EndOfDataLine()) return;
        line = UpperText(line);
        if (isModel_) {
            if (line[0] != '+') {
                reader.BackLines(1);
                return;
            }
        } else if (Holds(line, ".SUBCKT")) {
            ++nesting;
        } else if (Holds(line, ".ENDS") && --nesting == 0) {
            return;
        }
    }
}

// Handles one item of the file: it collects lines until an alias, a .PARAM line or a definition
// decides what to do. The collected lines, comments in front of the definition included, become
// part of the model text, and parameters met on the way go into the same data object. Reaching the
// end of the file without any of these returns 0.
uint8_t TModelLookup::ReadOne(TTextFileReader& reader) {
    std::vector<AnsiString> collected;
    auto data = std::make_unique<TSimModelData>(&d_);
    data->ModelList = &d_.Models;
    if (!isModel_) {
        data->IsModel = false;
        data->ModelFileKind = "ckt";
    }
    AnsiString line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        if (line == EndOfDataLine()) break;
        if (line.empty()) continue;
        // All keywords and names are compared in upper case, and this form is also what gets
        // collected, so the written model text is in upper case too.
        line = UpperText(line);
        collected.push_back(line);
        const size_t alias = line.find("ALIAS:");
        if (alias != AnsiString::npos) {
            if (!isModel_)
                if (const uint8_t code = AddBraceParameters(line, *data)) return code;
            // "*ALIAS:Q2N2222A" gives 2N2222A: the prefix letter is skipped and the name ends at a
            // blank. The length test is needed because substr throws when it starts behind the end
            // of the text.
            const AnsiString name = alias + 7 <= line.size() ? CutAtBlank(line.substr(alias + 7)) : AnsiString();
            // An alias is followed only in the device's own file and only once a model has been
            // found. Otherwise the line is just collected, and the definition after it is read as
            // usual.
            if (d_.Models.empty() || depth_ != 0 || name.empty()) continue;
            // The aliased model is loaded already, so only a further entry that refers to it is
            // needed. A .PARAM line right behind it supplies the entry's own name.
            if (FindModelInList(d_.Models, name)) {
                AnsiString next;
                reader.ReadLine(next);
                next = UpperText(next);
                if (Holds(next, ".PARAM")) {
                    const std::vector<AnsiString> words = Words(next.substr(next.find(".PARAM") + 6));
                    if (words.empty()) {
                        ErrorDetailText = "[" + line + "] in model file [" + reader.FileName + "]";
                        return 109;
                    }
                    // The first word joins prefix and name: Q2N3904 is split into Q and 2N3904.
                    data->SpicePrefix = words[0].substr(0, 1);
                    data->ModelName = words[0].substr(1);
                } else if (next != EndOfDataLine()) {
                    // Any other line belongs to the next item and is given back.
                    reader.BackLines(1);
                }
                if (data->ModelName.empty()) data->ModelName = name;
                const uint8_t code = data->ResolveAlias(name);
                // Here 87 means success. An alias that could not be resolved is not added to the
                // list.
                if (code != 87) return code;
                PWSetStatus(3, "Loading model... " + name);
                AddModelToList(d_.Models, std::move(data));
                return 0;
            }
            if (!IsPlainFileName(name + ".MOD")) {
                Refuse(name + ".MOD", reader.FileName);
                continue;
            }
            TTextFileReader aliasReader("", cFileCodeCircuit);
            // Without an alias file the definition that follows in this file is used: the next
            // ReadOne call comes to it.
            if (!OpenInFolder(aliasReader, name + ".MOD")) return 0;
            // The counter must be up while the alias file is read and come down again afterwards,
            // or later aliases in this file would be ignored. Failures in the alias file were
            // reported by the inner ReadAll, so its result is not needed.
            ++depth_;
            ReadAll(aliasReader);
            PassDefinition(reader);
            --depth_;
            return 0;
        }
        if (Holds(line, ".PARAM")) return ReadParameterLine(reader, line, collected, *data);
        // A comment line of the form "*{...}" carries parameters for the definition that follows,
        // so reading goes on with the same data object.
        if (line.size() >= 3 && line.compare(0, 2, "*{") == 0 && line.back() == '}') {
            if (const uint8_t code = AddBraceParameters(line, *data)) return code;
            continue;
        }
        if (Holds(line, classKeyword_)) return ReadDefinition(reader, line, collected, std::move(data));
    }
    return 0;
}

uint8_t TModelLookup::ReadParameterLine(TTextFileReader& reader, const AnsiString& line,
                                        const std::vector<AnsiString>& collected, TSimModelData& prepared) {
    // For ".PARAM Q2N2222 FILE:BJT.LIB" the values are Q2N2222 and FILE:BJT.LIB, which give the
    // prefix Q, the name 2N2222 and the library file BJT.LIB.
    const std::vector<AnsiString> values = Words(line.substr(line.find(".PARAM") + 6));
    if (values.size() < 2) {
        ErrorDetailText = "[" + line + "] in model file [" + reader.FileName + "]";
        return 109;
    }
    prepared.SpicePrefix = values[0].substr(0, 1);
    prepared.ModelName = values[0].substr(1);
    AnsiString candidate;
    // Each word examined replaces the candidate, so the last one wins, with or without "FILE:".
    // For a model these are the second to the tenth word, for a subcircuit only the second.
    const size_t examined = std::min<size_t>(values.size(), isModel_ ? 10 : 2);
    for (size_t i = 1; i < examined; ++i) {
        candidate = values[i];
        const size_t file = values[i].find("FILE:");
        if (file != AnsiString::npos) candidate = CutAtBlank(values[i].substr(file + 5));
    }
    if (candidate.empty()) {
        ErrorDetailText = line;
        return 112;
    }
    if (!IsPlainFileName(candidate)) {
        ErrorDetailText = candidate + " - the name leads out of the models folder, in model file [" + reader.FileName + "]";
        return 114;
    }
    const AnsiString path = cache_.Find(folder_, candidate);
    // The library file is loaded only when it is not the one already open. An empty path also goes
    // this way, so that a missing file ends with 114.
    if (path.empty() || libraryReader_.FileName != path || !libraryReader_.Loaded) {
        if (!OpenInFolder(libraryReader_, candidate)) {
            ErrorDetailText = candidate + (isModel_ ? " - [MODEL(.MOD): " : " - [SUBCKT(.SUB): ") + reader.FileName +
                              "] [LINE NO: " + IntToStr(reader.LineNumber) + "]";
            return 114;
        }
    }
    AnsiString packageLine;
    // Only the first package line in front of the .PARAM line is passed on. One found next to the
    // definition in the library takes its place.
    for (const AnsiString& l : collected)
        if (Holds(l, "PKG:")) {
            packageLine = l;
            break;
        }
    PWSetStatus(3, "Loading model... " + prepared.ModelName);
    // A .PARAM line in a .MOD file can point to a subcircuit by the prefix X, so the prefix counts
    // here besides the device's class.
    return Extract(libraryReader_, prepared, !isModel_ || prepared.SpicePrefix == "X", packageLine);
}

// Called with the definition's first line as the last one collected. The second word must hold the
// prefix letter and at least one character of the name, or the line is refused with 112.
uint8_t TModelLookup::ReadDefinition(TTextFileReader& reader, const AnsiString& line, std::vector<AnsiString>& collected,
                                     std::unique_ptr<TSimModelData> data) {
    const std::vector<AnsiString> words = Words(line);
    if (words.size() < 2 || words[1].size() < 2) {
        ErrorDetailText = line;
        return 112;
    }
    data->SpicePrefix = words[1].substr(0, 1);
    data->ModelName = words[1].substr(1);
    // A failed copy is only noted at first. The definition is still read to its end, so the reader
    // stands behind it and ReadAll can go on with the next one.
    uint8_t copied = CopyNeededFiles(line);
    AnsiString next;
    if (isModel_) {
        while (!reader.AtEnd()) {
            reader.ReadLine(next);
            if (next == EndOfDataLine()) break;
            next = UpperText(next);
            if (next.empty() || next[0] != '+') {
                // This line is the start of something else and is given back.
                reader.BackLines(1);
                break;
            }
            collected.push_back(next);
        }
    } else {
        // Subcircuits may be nested, so the text ends at the .ENDS that matches the opening line,
        // not at the first one.
        int32_t nesting = 1;
        while (!reader.AtEnd()) {
            reader.ReadLine(next);
            if (next == EndOfDataLine()) break;
            next = UpperText(next);
            collected.push_back(next);
            if (const uint8_t code = CopyNeededFiles(next)) copied = code;
            if (Holds(next, ".SUBCKT")) ++nesting;
            else if (Holds(next, ".ENDS") && --nesting == 0) break;
        }
    }
    if (copied) return copied;
    return Finish(std::move(data), collected, !isModel_, AnsiString());
}

// Searches from where the reader stands to the end and then once more from the top, so models may
// be asked for in any order. A name that is not found returns 0 without a message.
uint8_t TModelLookup::Extract(TTextFileReader& library, const TSimModelData& prepared, bool subcircuit,
                              AnsiString packageLine) {
    const AnsiString& name = prepared.ModelName;
    if (name.empty()) return 0;
    const AnsiString keyword = subcircuit ? ".SUBCKT" : ".MODEL";
    // For a subcircuit, the part of the name before a "/" is enough: LM358/NS is also found as
    // LM358. A name without "/" stays whole.
    const AnsiString shortName = subcircuit ? name.substr(0, name.find('/')) : name;
    int32_t a = -1;
    bool rewound = false;
    AnsiString line;
    for (;;) {
        library.ReadLine(line);
        if (line == EndOfDataLine() || !library.Loaded) {
            if (rewound) return 0;
            library.Rewind();
            rewound = true;
            continue;
        }
        line = UpperText(line);
        if (!Holds(line, name) && !(subcircuit && Holds(line, shortName))) continue;
        if (!Holds(line, keyword)) {
            // A line that names the model without defining it, such as a comment heading, marks
            // where the copied text is to start. The latest one before the definition counts.
            a = library.LineNumber;
            continue;
        }
        const int32_t b = library.LineNumber;
        // Without a heading, or with one left over from behind the definition before the rewind,
        // the text starts one line above the definition: b = 40 gives 39, b = 1 stays 1.
        if (a < 1 || a > b) a = std::max(1, b - 1);
        library.BackLines(b - a + 1);
        std::vector<AnsiString> collected;
        bool endsLeftOut = false;
        while (library.LineNumber < b && !library.AtEnd()) {
            library.ReadLine(line);
            if (line == EndOfDataLine()) break;
            line = UpperText(line);
            // The first .ENDS above the definition closes the subcircuit before it and must not
            // get into this text.
            if (subcircuit && !endsLeftOut && library.LineNumber < b && Holds(line, ".ENDS")) {
                endsLeftOut = true;
                continue;
            }
            collected.push_back(line);
            // Replaces the package line handed in, and a later one replaces an earlier one.
            if (Holds(line, "PKG:")) packageLine = line;
        }
        if (subcircuit) {
            // Reads up to .ENDS and then looks at one line more. If that opens another .SUBCKT
            // with the same name, it is joined to the text; otherwise it is given back so that the
            // next search can see it.
            for (;;) {
                while (!library.AtEnd()) {
                    library.ReadLine(line);
                    if (line == EndOfDataLine()) break;
                    line = UpperText(line);
                    collected.push_back(line);
                    if (Holds(line, ".ENDS")) break;
                }
                library.ReadLine(line);
                if (line == EndOfDataLine()) break;
                line = UpperText(line);
                if (Holds(line, name) && Holds(line, ".SUBCKT")) {
                    collected.push_back(line);
                    continue;
                }
                library.BackLines(1);
                break;
            }
        } else {
            while (!library.AtEnd()) {
                library.ReadLine(line);
                if (line == EndOfDataLine()) break;
                line = UpperText(line);
                if (line[0] != '+') {
                    library.BackLines(1);
                    break;
                }
                collected.push_back(line);
            }
        }
        // A new object is filled, because the prepared data is read-only here and belongs to
        // ReadOne.
        auto model = std::make_unique<TSimModelData>(&d_);
        model->Assign(&prepared);
        model->Parameters.CopyFrom(prepared.Parameters);
        // Comes from the device's file, so an X line in a .MOD file yields data that still counts
        // as a model, while its file kind is "CKT".
        model->IsModel = prepared.IsModel;
        model->ModelList = &d_.Models;
        model->ModelFileKind = subcircuit ? "CKT" : "MDL";
        return Finish(std::move(model), collected, subcircuit, packageLine);
    }
}

// The common end of both ways to a model: joins the lines, settles the package, writes the file
// and hands the data over to the device's list. Data without a name is dropped without an error.
uint8_t TModelLookup::Finish(std::unique_ptr<TSimModelData> data, const std::vector<AnsiString>& collected,
                             bool subcircuit, AnsiString packageLine) {
    if (data->ModelName.empty()) return 0;
    AnsiString text;
    for (const AnsiString& l : collected) {
        if (!text.empty()) text += "\n";
        text += l;
        // Used only when the caller passed no package line; then the first one in the text counts.
        if (packageLine.empty() && Holds(l, "PKG:")) packageLine = l;
    }
    // Takes the prefix letter off the model's name in the text: ".MODEL Q2N2222 NPN" becomes
    // ".MODEL 2N2222 NPN".
    data->ModelText = ReplaceAllText(text, data->SpicePrefix + data->ModelName, data->ModelName);
    // A package that cannot be read ends the work before anything is written or added to the list.
    if (const uint8_t code = data->ReadPackage(packageLine)) return code;
    uint8_t written = 87;
    // Neither a missing folder nor a failed write keeps the model out of the list below. The code
    // is reported by ReadAll, and Run still returns 87 because a model was found.
    if (hostFolder_.empty()) {
        ErrorDetailText = data->ModelName + " (no folder to write it to)";
        written = 112;
    } else {
        data->ModelFileName = hostFolder_ + OutputName(data->ModelName, subcircuit);
        written = data->WriteModelFile();
    }
    // The name is copied first, since data is empty once it has been moved into the list.
    const AnsiString name = data->ModelName;
    AddModelToList(d_.Models, std::move(data));
    PWSetStatus(3, "Loading model... " + name);
    // Lets the application handle its pending messages, as loading many models can take a while.
    // There may be no application object.
    if (Application) Application->ProcessMessages();
    // Turns the writer's success code 87 into 0.
    return written == 87 ? 0 : written;
}

}  // namespace

// ---------------------------------------------------------------------------
// TPWLibraryComponent

uint8_t TPWLibraryComponent::FindModels() {
    // Drops the models of an earlier lookup, so a device can be looked up again without doubled
    // entries.
    Models.clear();
    TPlexwrighterDataModel* model = DataModel();
    if (!model) return 94;
    // Serves a device that has no library, whose cache is otherwise shared between devices. It is
    // declared before the lookup because the lookup keeps a reference to it.
    TModelFileCache local;
    TPlexwrighterLibrary* library = Library();
    TModelLookup lookup(*this, *model, library ? library->ModelFileCache() : local);
    return lookup.Run();
}
