/*
 * Carries the simulation setup of an OrCAD project over into the settings string of the target
 * project. The project file is parsed into a tree, which yields the paths of the profiles and of
 * the active one; each profile is then read into numbered analyses. Since the target has room for
 * one setup only, a reconciling step selects at most one profile per main analysis and drops
 * competing secondary sweeps. The selected profiles are then laid one after another over the
 * stored or default settings, and the result is written once at the end. Problems are logged, and
 * a profile that cannot be read is left out without stopping the others.
 */
#include "PSpiceProfileImport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "ByteOrderMark.h"
#include "Classes.h"
#include "RT_ImportHostServices.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "SpiceUtils.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

// A null log is allowed and swallows the text; a log that reports failure throws through OleCheck.
void AddLogText(ILogSection* log, uint8_t kind, const AnsiString& text) {
    if (log) OleCheck(log->AddText(kind, AnsiToWide(text)));
}

// The node name by which GetProfiles tells a profile entry from the other entries of the folder.
constexpr const char* kProfileEntry = "File.PSpice.{09528990-3187-11D2-BC7B-00A0C90CBF91}";
// Load compares the whole first line of a profile with this, ignoring case.
constexpr const char* kVersionLine = "@OrCAD Simulation Server Version: 1.0";

// A profile token that should be a whole number but is not.
class EProfileConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Changes only a to z, whatever the locale; other bytes, such as those of UTF-8 letters, must
// match exactly in SameAscii.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameAscii(const AnsiString& a, const AnsiString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

bool StartsWith(const AnsiString& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Line breaks count as blanks because the project file is parsed as one text, not line by line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The reading of one profile line: integer tokens and quoted texts.
class TLineReader {
public:
    explicit TLineReader(AnsiString text) : rest_(std::move(text)) {}

    // The next token (to the first blank or tab), empty at the end.
    AnsiString Token() {
        rest_ = Trim(rest_);
        // Without a further blank, end is npos and the whole remainder becomes the token.
        size_t end = rest_.find_first_of(" \t");
        const AnsiString token = rest_.substr(0, end);
        rest_ = end == AnsiString::npos ? AnsiString() : Trim(rest_.substr(end));
        return token;
    }
    // A non-empty token as a decimal integer; false when it is none.
    static bool ToInteger(const AnsiString& token, int32_t& value) {
        // Skips one leading sign; a sign with no digits after it is refused by the next line.
        size_t i = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
        if (i == token.size()) return false;
        for (size_t k = i; k < token.size(); ++k)
            if (token[k] < '0' || token[k] > '9') return false;
        const long long v = std::strtoll(token.c_str(), nullptr, 10);
        // More than ten digits are refused whatever their value, leading zeros included. Ten
        // digits can still be too large, so 2147483648 fails on the range test.
        if (token.size() - i > 10 || v > INT32_MAX || v < INT32_MIN) return false;
        value = static_cast<int32_t>(v);
        return true;
    }
    // A missing token reads as 0, so a short line is no error; only a token that is present but
    // not a whole number throws.
    int32_t Integer() {
        const AnsiString token = Token();
        if (token.empty()) return 0;
        int32_t value = 0;
        if (!ToInteger(token, value)) throw EProfileConvertError("'" + token + "' is not a valid integer value");
        return value;
    }
    bool Flag() { return Integer() != 0; }
    // Without an opening quote the result is empty and nothing is consumed; without a closing one
    // the rest of the line is the value. In "10us" with its quotes the closing one is at index 5,
    // so four characters are taken from index 1.
    AnsiString Quoted() {
        rest_ = Trim(rest_);
        if (rest_.empty() || rest_[0] != '"') return AnsiString();
        const size_t close = rest_.find('"', 1);
        AnsiString value = rest_.substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1);
        rest_ = close == AnsiString::npos ? AnsiString() : rest_.substr(close + 1);
        return value;
    }

private:
    // What is left of the line; each read takes its part off the front.
    AnsiString rest_;
};

// The option names an options section keeps, and those the settings take.
const char* const kKeptOptions[] = {"ABSTOL", "CHGTOL", "DEFAD", "DEFAS", "DEFL", "DEFW", "DIGDRVF", "DIGDRVZ",
                                    "DIGERRDEFAULT", "DIGERRLIMIT", "DIGINITSTATE", "DIGIOLVL", "DIGMNTYMX",
                                    "DIGMNTYSCALE", "DIGOVRDRV", "DIGMXTYSCALE", "GMIN", "ITL1", "ITL2", "ITL4",
                                    "ITL5", "NUMDGT", "PIVREL", "PIVTOL", "RELTOL", "TNOM", "VNTOL", "WIDTH",
                                    "SOLVER"};
// Names kept above but absent here, such as SOLVER or NUMDGT, are logged by ApplyProfile as not
// imported.
const char* const kAppliedOptions[] = {"ABSTOL", "CHGTOL", "DEFAD", "DEFAS", "DEFL", "DEFW", "GMIN", "ITL1",
                                       "ITL2", "ITL4", "ITL5", "PIVREL", "PIVTOL", "RELTOL", "TNOM", "VNTOL"};

// The simulator option that a flag of the options section stands for,
// where it is known: the log of the flags the settings cannot take names it.
const std::pair<size_t, const char*> kFlagNames[] = {{19, "ADVCONV"}};

// Integers of the first body line and texts needed, by analysis number;
// -1 texts: the number reads nothing.
struct TAnalysisShape {
    int integers;
    int texts;
};
// Indexed by analysis number. Entry 1, {3, 6}, takes three integers from the first body row and
// one quoted text from each of the next six. Numbers 9 and 11 are read in their own way by
// ReadLines, and number 3 may have fewer rows or none.
const TAnalysisShape kShapes[TPSpiceSimulationProfile::cAnalysisCount] = {
    {3, 7}, {3, 6}, {2, 8}, {3, 2}, {8, 8}, {2, 8}, {1, 1}, {2, 5},
    {0, -1}, {0, 1}, {2, 8}, {16, 0}, {0, -1}, {0, -1}, {0, -1}, {0, -1}};

AnsiString Unquote(const AnsiString& v) {
    if (v.size() >= 3 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

long double Value(const AnsiString& text) { return StrToFloatWithUnitSuffix(ShortString(text)); }

}  // namespace

// ---------------------------------------------------------------------------
// The project file

TOrcadProject::~TOrcadProject() { FreeTree(); }

// Moves the children out before their parent dies, so no destructor runs into another one. Plain
// unique_ptr destruction would recurse once per nesting level and could exhaust the stack on a
// deeply nested file.
void TOrcadProject::FreeTree() {
    std::vector<std::unique_ptr<TOrcadFileField>> pending;
    if (Root) pending.push_back(std::move(Root));
    while (!pending.empty()) {
        std::unique_ptr<TOrcadFileField> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children) pending.push_back(std::move(child));
    }
}

bool TOrcadProject::Load() {
    FreeTree();
    std::ifstream in(Host_VFSAssign(FileName), std::ios::binary);
    if (!in) return false;
    // LoadFromText insists on "(" as the very first character, so a byte order mark has to go
    // first.
    SkipUtf8ByteOrderMark(in);
    std::ostringstream text;
    text << in.rdbuf();
    return LoadFromText(text.str());
}

bool TOrcadProject::LoadFromText(const AnsiString& text) {
    FreeTree();
    const size_t n = text.size();
    if (n == 0 || text[0] != '(') return false;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i])) ++i;
    };
    // A token from i: quoted ones keep their quotes; ended tells whether a
    // separator (not the end of the file) closed it.
    auto token = [&](bool& quoted, bool& ended) {
        // A parenthesis or blank inside quotes does not end the token. Text that follows the
        // closing quote directly still belongs to it.
        const size_t start = i;
        quoted = i < n && text[i] == '"';
        if (quoted) {
            const size_t close = text.find('"', i + 1);
            i = close == AnsiString::npos ? n : close + 1;
        }
        while (i < n && !IsBlank(text[i]) && text[i] != '(' && text[i] != ')') ++i;
        ended = i < n;
        return text.substr(start, i - start);
    };
    // Iterative, so that deep nesting cannot exhaust the stack.
    std::vector<TOrcadFileField*> open;
    // The stack holds the enclosing nodes, innermost last, as plain pointers; the nodes belong to
    // the tree under Root. They stay valid while the child lists grow, because each node has its
    // own allocation.
    while (i < n) {
        const char c = text[i];
        if (c == '(') {
            ++i;
            bool quoted = false, ended = false;
            const AnsiString name = token(quoted, ended);
            // A node needs an unquoted name that is closed by a separator; a name cut off by the
            // end of the text does not make one.
            if (!quoted && ended && !name.empty()) {
                auto node = std::make_unique<TOrcadFileField>();
                node->Name = name;
                TOrcadFileField* raw = node.get();
                if (open.empty()) {
                    if (Root) break;  // a second top-level node is not read
                    Root = std::move(node);
                } else {
                    open.back()->Children.push_back(std::move(node));
                }
                open.push_back(raw);
            } else if (open.empty()) {
                // The first group has no usable name, so there is no root to hang anything on.
                if (!Root) return false;
                break;
            } else {
                // A quoted name makes no node: what the group holds belongs
                // to the enclosing node, and its ")" closes the group only
                // (else every such group, common in project files, would
                // close its parent early and hide the folders after it).
                if (!name.empty()) open.back()->Values.push_back(name);
                open.push_back(open.back());
            }
            skipBlanks();
        } else if (c == ')') {
            ++i;
            // Takes off one level, be it a node or the repeated entry of a nameless group. The
            // loop ends once the root is closed, and text after it is not read.
            if (!open.empty()) open.pop_back();
            skipBlanks();
            if (open.empty()) break;
        } else {
            bool quoted = false, ended = false;
            const AnsiString value = token(quoted, ended);
            skipBlanks();
            if (open.empty()) break;
            if (!value.empty()) open.back()->Values.push_back(value);
        }
    }
    // Groups still open at the end of the text are accepted; what decides is the root's name,
    // compared with case.
    return Root && Root->Name == "ExpressProject";
}

void TOrcadProject::GetProfiles(AnsiString& activeProfile, std::vector<AnsiString>& profiles) const {
    activeProfile.clear();
    profiles.clear();
    if (!Root) return;
    const AnsiString folder = ExtractFilePath(FileName);
    // Both the profile entries and the active profile go through this, so that DoImport can match
    // them as plain text. A path with a drive letter or a leading double backslash stays as it is;
    // others are taken relative to the project file's folder.
    auto resolve = [&](const TOrcadFileField& node) {
        AnsiString path = node.Values.empty() ? AnsiString() : Unquote(node.Values.front());
        if (path.empty() || path.find(':') != AnsiString::npos || StartsWith(path, "\\\\")) return path;
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        return Host_VFSExpandRelativePath(folder, path);
    };
    // The parser keeps the quotes of quoted values, so the texts compared with must contain them
    // as well.
    auto firstValueIs = [](const TOrcadFileField& node, const char* value) {
        return SameAscii(node.Name, "Folder") && !node.Values.empty() && SameAscii(node.Values.front(), value);
    };
    std::vector<const TOrcadFileField*> pending{Root.get()};
    while (!pending.empty()) {
        const TOrcadFileField* node = pending.back();
        pending.pop_back();
        if (firstValueIs(*node, "\"PSpice Resources\"")) {
            for (const auto& child : node->Children) {
                if (!firstValueIs(*child, "\"Simulation Profiles\"")) continue;
                for (const auto& entry : child->Children) {
                    if (SameAscii(entry->Name, kProfileEntry)) {
                        const AnsiString path = resolve(*entry);
                        if (!path.empty()) profiles.push_back(path);
                    } else if (SameAscii(entry->Name, "ActiveProfile")) {
                        // If there are several such entries, the last one wins.
                        activeProfile = resolve(*entry);
                    }
                }
            }
            // Nothing below this folder is searched further; the profiles are expected in its
            // direct subfolder.
            continue;
        }
        // Pushed in reverse so that they are popped in file order, which fixes the order of the
        // profiles and thereby which one Reconcile meets first.
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) pending.push_back(it->get());
    }
}

// ---------------------------------------------------------------------------
// One profile

TPSpiceSimulationProfile::TPSpiceSimulationProfile(const AnsiString& fileName, ILogSection* log)
    : FileName(fileName), Log(log) {}

void TPSpiceSimulationProfile::Error(const AnsiString& text) const { AddLogText(Log.get(), cLogError, text); }

bool TPSpiceSimulationProfile::Load() {
    if (FileName.empty() || !FileExists(Host_VFSAssign(FileName))) {
        Error("Simulation profile file not found - " + FileName);
        return false;
    }
    TStringList lines;
    try {
        // The file may exist and still be unreadable; that is reported in the same way as a
        // missing one.
        ReadTextFileLines(FileName, lines);
    } catch (...) {
        Error("Simulation profile file not found - " + FileName);
        return false;
    }
    if (lines.Count() == 0) {
        Error("Simulation profile file is empty - " + FileName);
        return false;
    }
    if (!SameAscii(lines[0], kVersionLine)) {
        Error("Unrecognised simulation profile file version - " + FileName);
        return false;
    }
    std::vector<AnsiString> all;
    all.reserve(size_t(lines.Count()));
    for (int32_t i = 0; i < lines.Count(); ++i) all.push_back(lines[i]);
    return ReadLines(all);
}

// Reads sections of the form "@Name: numbers", each with an optional body. False rejects the whole
// profile, and Load hands that on, so DoImport leaves the profile out even if earlier sections
// were read.
bool TPSpiceSimulationProfile::ReadLines(const std::vector<AnsiString>& lines) {
    const size_t n = lines.size();
    size_t i = 1;
    while (i < n) {
        const AnsiString& header = lines[i];
        const size_t colon = header.find(':');
        if (header.empty() || header[0] != '@' || colon == AnsiString::npos) {
            ++i;
            continue;
        }
        // In "@Analysis: 1 1" the colon is at 9, so eight characters from index 1 give "Analysis".
        const AnsiString name = header.substr(1, colon - 1);
        // The body: up to the next end line; a header followed by another
        // "@" line has none.
        size_t bodyEnd = i + 1, next = i + 1;
        if (i + 1 < n && !StartsWith(lines[i + 1], "@")) {
            size_t j = i + 1;
            while (j < n && !StartsWith(lines[j], "@End")) ++j;
            bodyEnd = j;
            // With no end line the body reaches to the end of the file, but reading resumes right
            // after the header, so that later headers are still seen.
            next = j < n ? j + 1 : i + 1;
        }
        const std::vector<AnsiString> body(lines.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                           lines.begin() + static_cast<std::ptrdiff_t>(bodyEnd));
        TLineReader head(header.substr(colon + 1));
        if (SameAscii(name, "Settings")) {
            try {
                // This section consists of its header only; thrown here, a body ends in the same
                // message as a bad number.
                if (!body.empty()) throw EProfileConvertError("the section has a body");
                Setting1 = head.Integer();
                Setting2 = head.Integer();
            } catch (const EProfileConvertError&) {
                Error("Could not read settings from simulation profile - " + FileName);
                return false;
            }
        } else if (SameAscii(name, "General")) {
            for (size_t k = 0; k < body.size(); ++k) {
                // Skips an embedded block up to its end line, so that lines with "=" inside it are
                // not taken for fields of the profile. The loop's own step then passes the end
                // line.
                if (StartsWith(body[k], "@#$BEGIN")) {
                    while (k < body.size() && !StartsWith(body[k], "@#$END")) ++k;
                    continue;
                }
                const size_t eq = body[k].find('=');
                if (eq == AnsiString::npos) continue;
                const AnsiString key = body[k].substr(0, eq), value = Trim(body[k].substr(eq + 1));
                // The two arrays are matched by position, so a new field must go into both at the
                // same place. Unknown keys are ignored, and a repeated key overwrites the earlier
                // value.
                AnsiString* const fields[] = {&ProfileName, &ProfileFile, &DesignFile, &ProjectFile,
                                              &NetlistFile, &RootSchematics, &DataFile, &OutFile};
                const char* const keys[] = {"ProfileName", "ProfileFile", "DesignFile", "ProjectFile",
                                            "NetlistFile", "RootSchematics", "DataFile", "OutFile"};
                for (size_t f = 0; f < std::size(keys); ++f)
                    if (SameAscii(key, keys[f])) *fields[f] = value;
            }
        } else if (SameAscii(name, "Analysis")) {
            // Kept as text for the error message, since the number itself may be what fails to
            // convert.
            AnsiString number = Trim(header.substr(colon + 1));
            number = number.substr(0, number.find_first_of(" \t"));
            try {
                const int32_t k = head.Integer();
                if (k < 0 || k >= cAnalysisCount) {
                    // Later simulators write analyses of their own: the rest
                    // of the profile is still ours.
                    AddLogText(Log.get(), cLogWarning,
                               "Analysis " + std::to_string(k) + " section of profile file is not read - " + FileName);
                    // The advance at the end of the loop is bypassed by continue, so it has to be
                    // done here.
                    i = next;
                    continue;
                }
                number = std::to_string(k);
                TProfileAnalysis a;
                a.Present = true;
                a.Enabled = head.Flag();
                const TAnalysisShape shape = kShapes[k];
                std::vector<AnsiString> rows;
                // The first character of a body row is not part of its content and is cut off;
                // empty rows are kept, so the row positions stay true.
                for (const AnsiString& line : body) rows.push_back(line.empty() ? line : line.substr(1));
                if (shape.texts >= 0) {
                    if (rows.empty() && k != 3) throw EProfileConvertError("the section has no body");
                    // Holds a single text in its first row, after an integer that is read only to
                    // get past it.
                    if (k == 9) {
                        TLineReader r(rows[0]);
                        r.Integer();
                        a.Texts.push_back(r.Quoted());
                    } else if (!rows.empty()) {
                        TLineReader first(rows[0]);
                        for (int v = 0; v < shape.integers; ++v) a.Integers.push_back(first.Integer());
                        if (k == 11) {
                            // Later simulators write more flags than the
                            // sixteen read above: they are kept, so that
                            // the mapping can name those it does not take.
                            for (AnsiString token; !(token = first.Token()).empty();) {
                                int32_t flag = 0;
                                // Reading stops at the first token that is no number. It is kept,
                                // and ApplyProfile works out its flag position from the count of
                                // integers read so far.
                                if (!TLineReader::ToInteger(token, flag)) {
                                    FlagsNotRead = token;
                                    break;
                                }
                                a.Integers.push_back(flag);
                            }
                            for (size_t r = 1; r < rows.size(); ++r) {
                                // Drops the first character of the trimmed row, then splits at the
                                // next blank: .ITL1 followed by "200" gives the name ITL1 and the
                                // text 200.
                                AnsiString t = Trim(rows[r]);
                                if (!t.empty()) t.erase(0, 1);
                                size_t end = 0;
                                while (end < t.size() && !IsBlank(t[end])) ++end;
                                const AnsiString option = t.substr(0, end);
                                TLineReader value(t.substr(end));
                                bool known = false;
                                for (const char* kept : kKeptOptions)
                                    if (SameAscii(option, kept)) {
                                        // Stores the table's spelling, not the file's.
                                        OptionTexts.emplace_back(kept, value.Quoted());
                                        known = true;
                                    }
                                // Unknown options are kept under the file's own spelling, only so
                                // that they can be named in the log.
                                if (!known && !option.empty()) OtherOptionTexts.emplace_back(option, value.Quoted());
                            }
                        } else {
                            const size_t have = rows.size() - 1;
                            // Number 3 is excused, so its missing texts are no error. Rows beyond
                            // the expected count are ignored for each number.
                            if (have < size_t(shape.texts) && k != 3)
                                throw EProfileConvertError("the section is too short");
                            for (size_t r = 1; r <= std::min(have, size_t(shape.texts)); ++r) {
                                TLineReader line(rows[r]);
                                // Steps over the row's leading integer, so that the remainder
                                // starts at the quote.
                                line.Integer();
                                a.Texts.push_back(line.Quoted());
                            }
                        }
                    }
                }
                // Stored only after the whole section was read. A later section with the same
                // number replaces it.
                Analyses[size_t(k)] = std::move(a);
            } catch (const EProfileConvertError&) {
                Error("Could not read analysis " + number + " section of profile file - " + FileName);
                return false;
            }
        } else {
            return false;  // another kind of section: the profile is not ours
        }
        i = next;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Mapping a profile onto the settings

void ApplyProfile(const TPSpiceSimulationProfile& p, TBaseQelSimNetlistSettings& s) {
    // Only analyses that the profile has are written, so successive calls on one settings object
    // add up. A setting that cannot be taken over is logged with the profile's name, and the
    // mapping goes on.
    auto error = [&](const AnsiString& text) { AddLogText(p.Log.get(), cLogError, text + " - " + p.ProfileName); };
    static const char* const kSweepWords[] = {"octave", "decade", "list"};
    // Type 0 passes silently; 1, 2 and 3 are reported as octave, decade and list. The range is
    // copied by the callers all the same.
    auto sweepType = [&](const char* what, int32_t type) {
        if (type >= 1 && type <= 3)
            error(AnsiString(what) + " of \"" + kSweepWords[type - 1] + "\" not possible in Quorin Designer");
    };
    static const char* const kVariableWords[] = {"Global Parameter", "Model Parameter", "Temperature"};
    // Types 2, 3 and 4 are reported, hence the offset of 2 into the words: type 4 is
    // "Temperature". Types 0 and 1 pass silently.
    auto variableType = [&](const char* what, int32_t type) {
        if (type >= 2 && type <= 4)
            error(AnsiString(what) + " \"" + kVariableWords[type - 2] + "\" not possible in Quorin Designer");
    };
    if (p.Enabled(0)) {
        const TProfileAnalysis& a = p.Analysis(0);
        TTransientAnalysis& t = s.Transient;
        t.Enabled = true;
        t.AlwaysSetDefaults = false;
        t.UseInitialConditions = a.I(0) != 0;
        t.StartTime = double(Value(a.T(3)));
        t.StopTime = double(Value(a.T(1)));
        // An empty maximum step becomes a fiftieth of the stop time: 20 us for a stop time of 1
        // ms.
        t.MaxStepTime = a.T(4).empty() ? t.StopTime / 50 : double(Value(a.T(4)));
        t.StepTime = t.MaxStepTime;
        t.FourierAnalysis = a.I(1) != 0;
        t.FourierFundFreq = double(Value(a.T(5)));
        t.FourierNumHarmonics = ParseSpiceInteger(a.T(7));
    }
    if (p.Enabled(1)) {
        const TProfileAnalysis& a = p.Analysis(1);
        TACAnalysis& ac = s.AC;
        ac.Enabled = true;
        // The number is cast directly, so it relies on the first three values of TSweepType
        // standing in the profile's order. Any other number leaves the sweep type as it was.
        if (a.I(0) >= 0 && a.I(0) <= 2) ac.SweepType = static_cast<TSweepType>(a.I(0));
        ac.TestPoints = ParseSpiceInteger(a.T(1));
        ac.StartFrequency = double(Value(a.T(2)));
        ac.StopFrequency = double(Value(a.T(3)));
        // Noise has no section of its own: it is a flag within the AC sweep and takes over its
        // range, so it must come after the AC fields are set.
        if (a.I(1) != 0) {
            TNoiseAnalysis& noise = s.Noise;
            noise.Enabled = true;
            noise.SweepType = ac.SweepType;
            noise.TestPoints = ac.TestPoints;
            noise.Start = ac.StartFrequency;
            noise.Stop = ac.StopFrequency;
            noise.Output = a.T(4);
            noise.Source = a.T(5);
        }
    }
    if (p.Enabled(2)) {
        const TProfileAnalysis& a = p.Analysis(2);
        TDCSweepAnalysis& dc = s.DCSweep;
        dc.Enabled = true;
        dc.PrimarySource = a.T(1);
        dc.PrimaryStart = double(Value(a.T(5)));
        dc.PrimaryStop = double(Value(a.T(6)));
        dc.PrimaryStep = double(Value(a.T(7)));
        sweepType("Primary DC sweep type", a.I(0));
        variableType("Primary DC sweep variable type", a.I(1));
    }
    if (p.Enabled(10)) {
        const TProfileAnalysis& a = p.Analysis(10);
        TDCSweepAnalysis& dc = s.DCSweep;
        // Sets only the secondary part; whether the DC sweep itself is enabled is decided by
        // analysis 2 above.
        dc.EnableSecondary = true;
        dc.SecondarySource = a.T(1);
        dc.SecondaryStart = double(Value(a.T(5)));
        dc.SecondaryStop = double(Value(a.T(6)));
        dc.SecondaryStep = double(Value(a.T(7)));
        sweepType("Secondary DC sweep type", a.I(0));
        variableType("Secondary DC sweep variable type", a.I(1));
    }
    if (p.Enabled(3)) {
        const TProfileAnalysis& a = p.Analysis(3);
        s.OperatingPoint.Enabled = true;
        // The transfer function is a flag within the bias point section. Node 0 is ground in
        // SPICE.
        if (a.I(2) != 0) {
            s.TransferFunction.Enabled = true;
            s.TransferFunction.Source = a.T(2);
            s.TransferFunction.Reference = "0";
        }
    }
    // DropParametric is set by Reconcile when another selected profile keeps this kind of sweep;
    // the profile's main analysis is still taken over.
    if (p.Enabled(5) && !p.DropParametric) {
        const TProfileAnalysis& a = p.Analysis(5);
        // Variable type 4 is temperature, which has a sweep of its own in the settings; the other
        // types go to the parameter sweep.
        if (a.I(1) != 4) {
            TParameterSweepAnalysis& sweep = s.ParameterSweep;
            sweep.Enabled = true;
            // The type decides which text holds the name: the first for types 0 and 1, the second
            // for type 2.
            if (a.I(1) == 0 || a.I(1) == 1) sweep.Parameter1 = a.T(1);
            else if (a.I(1) == 2) sweep.Parameter1 = a.T(2);
            else if (a.I(1) == 3) error("Parametric sweep variable type \"Model Parameter\" not possible in Quorin Designer");
            sweep.Start1 = double(Value(a.T(5)));
            sweep.Stop1 = double(Value(a.T(6)));
            sweep.Step1 = double(Value(a.T(7)));
        } else {
            TTemperatureSweepAnalysis& sweep = s.TemperatureSweep;
            sweep.Enabled = true;
            sweep.Start = double(Value(a.T(5)));
            sweep.Stop = double(Value(a.T(6)));
            sweep.Step = double(Value(a.T(7)));
        }
        sweepType("Parametric sweep type", a.I(0));
    }
    // Has to follow analysis 5, whose temperature branch may already have enabled the same sweep
    // and then takes precedence.
    if (p.Enabled(6)) {
        if (s.TemperatureSweep.Enabled)
            error("Temperature sweep options already specified in Parametric sweep setup, settings ignored");
        else
            s.TemperatureSweep.Enabled = true;
    }
    if (p.Enabled(4) && !p.DropMonteCarlo) {
        const TProfileAnalysis& a = p.Analysis(4);
        TMonteCarloAnalysis& mc = s.MonteCarlo;
        mc.Enabled = true;
        if (a.I(0) == 0) mc.DistributionType = TMCDistribution::Gauss;
        else if (a.I(0) == 1) mc.DistributionType = TMCDistribution::Worst;
        mc.NumberOfRuns = ParseSpiceInteger(a.T(1));
        mc.Seed = ParseSpiceInteger(a.T(3));
    }
    // Tests for presence, not for being enabled: the options count whenever the section exists.
    if (p.Analysis(11).Present) {
        const TProfileAnalysis& a = p.Analysis(11);
        // The first flag is flag 1.
        const std::pair<size_t, const char*> flags[] = {{1, "ACCT"}, {4, "LIST"}, {14, "OPTS"}};
        AnsiString dropped;
        size_t droppedCount = 0;
        // Counts flags from 1, while the stored integers start at 0. With flags 1, 2 and 19 set,
        // ACCT becomes YES and the log names "2, 19 (ADVCONV)".
        for (size_t flag = 1; flag <= a.Integers.size(); ++flag) {
            if (a.I(flag - 1) == 0) continue;
            const char* taken = nullptr;
            for (const auto& [number, name] : flags)
                if (number == flag) taken = name;
            if (taken) {
                s.Options.SetOptionValue(taken, "YES");
                continue;
            }
            dropped += (droppedCount++ ? ", " : "") + std::to_string(flag);
            for (const auto& [number, name] : kFlagNames)
                if (number == flag) dropped += AnsiString(" (") + name + ")";
        }
        if (droppedCount == 1)
            error("Simulator option flag " + dropped + " has no Quorin Designer option, not imported");
        else if (droppedCount > 1)
            error("Simulator option flags " + dropped + " have no Quorin Designer option, not imported");
        // With 18 integers read, the first token that is no number stands at flag 19, and the
        // message says so.
        if (!p.FlagsNotRead.empty())
            error("Simulator option flags from flag " + std::to_string(a.Integers.size() + 1) + " on are not numbers ('" +
                  p.FlagsNotRead + "'), not imported");
        auto notTaken = [&](const AnsiString& name, const AnsiString& text) {
            error("Simulator option " + name + "=\"" + text + "\" has no Quorin Designer option, not imported");
        };
        for (const auto& [name, text] : p.OptionTexts) {
            // An option without a text is passed over, so it neither overwrites a stored value nor
            // fills the log.
            if (text.empty()) continue;
            bool applied = false;
            for (const char* known : kAppliedOptions)
                if (SameAscii(name, known)) applied = true;
            if (applied) s.Options.SetOptionValue(name, text);
            else notTaken(name, text);
        }
        for (const auto& [name, text] : p.OtherOptionTexts)
            if (!text.empty()) notTaken(name, text);
    }
    // None of the analyses mapped above leads to this one, so a setting stored earlier is switched
    // off.
    s.PoleZero.Enabled = false;
}

// ---------------------------------------------------------------------------
// The import

TPSpiceSimulationProfileImportManager::TPSpiceSimulationProfileImportManager(const AnsiString& designFileName,
                                                                             ILogSection* log, int progressAmount,
                                                                             IHandler_Status* status,
                                                                             IProject* project)
    : DesignFileName(designFileName), Project(project), Status(status), ProgressAmount(progressAmount), Log(log) {}

TPSpiceSimulationProfileImportManager::~TPSpiceSimulationProfileImportManager() = default;

void TPSpiceSimulationProfileImportManager::AddGlobalParameter(const AnsiString& name, const AnsiString& value) {
    // Only collected here; DoImport copies them into the settings before the profiles are applied.
    GlobalParameters.Add(name, value);
}

void TPSpiceSimulationProfileImportManager::Error(const AnsiString& text) const {
    AddLogText(Log.get(), cLogError, text);
}

void TPSpiceSimulationProfileImportManager::Import() {
    // Exceptions end up in the log, so that a failure here need not end the import that called it.
    // The project's options are written last in DoImport, so an earlier failure leaves them as
    // they were.
    try {
        DoImport();
    } catch (const std::exception& e) {
        Error(AnsiString("Importing the simulation profiles failed: ") + e.what());
    } catch (...) {
        Error("Importing the simulation profiles failed");
    }
}

void TPSpiceSimulationProfileImportManager::DoImport() {
    const AnsiString section = "Importing PSpice Simulation Profiles";
    if (Status) OleCheck(Status->SetText2(AnsiToWide(section)));
    // Later messages, including those of the profiles created below, go into the subsection.
    if (Log) Log = ComFetch<ILogSection>([&](ILogSection*& sub) { return Log->AddSection(AnsiToWide(section), sub); });

    // The project file is looked for beside the design, under the same base name.
    ProjectFileName = ChangeFileExt(DesignFileName, ".opj");
    if (!FileExists(Host_VFSAssign(ProjectFileName))) {
        Error("Orcad Project file not found - " + ProjectFileName);
        return;
    }
    AddLogText(Log.get(), cLogEvent, "Processing Orcad Project file - " + ProjectFileName);
    TOrcadProject orcadProject(ProjectFileName);
    if (!orcadProject.Load()) {
        Error("Failed to load Orcad Project file - " + ProjectFileName);
        return;
    }
    AnsiString active;
    std::vector<AnsiString> paths;
    orcadProject.GetProfiles(active, paths);
    if (paths.empty()) {
        Error("Orcad Project file contains no simulation profiles - " + ProjectFileName);
        return;
    }

    std::vector<std::unique_ptr<TPSpiceSimulationProfile>> profiles;
    int reached = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        auto profile = std::make_unique<TPSpiceSimulationProfile>(paths[i], Log.get());
        if (profile->Load()) {
            profile->IsActive = SameAscii(paths[i], active);
            profiles.push_back(std::move(profile));
        }
        // Progress counts profiles that failed to load as well. The total is rounded and only the
        // difference reported: two profiles and an amount of 5 give the totals 3 and 5, so steps
        // of 3 and 2.
        const int position = static_cast<int>(std::lround(double(i + 1) / double(paths.size()) * ProgressAmount));
        if (Status && position > reached) OleCheck(Status->StepProgress(position - reached));
        reached = std::max(reached, position);
    }
    // Has to come before the profiles are applied: it sets Selected, without which a profile is
    // skipped below.
    Reconcile(profiles);

    TBaseQelSimNetlistSettings settings;
    ComPtr<IProjectOptions> options;
    if (Project)
        options = ComFetch<IProjectOptions>(
            [&](IProjectOptions*& o) { return Project->GetOptionSet(u"QelSimNetlist", o); });
    if (!options) {
        WideString name;
        if (Project) Project->GetProjectFileName(name);
        Error("Could not write profile information to project - " + WideToAnsi(name));
        return;
    }
    // The project option that holds all the simulation settings as one string.
    const WideString item = u"OutputConfigurationParameter1";
    AnsiString stored;
    int32_t count = 0;
    OleCheck(options->GetCount(count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IProjectOption> o = ComFetch<IProjectOption>([&](IProjectOption*& out) { return options->GetItem(i, out); });
        if (!o) continue;
        WideString name;
        OleCheck(o->GetName(name));
        if (!SameAscii(WideToAnsi(name), WideToAnsi(item))) continue;
        WideString value;
        OleCheck(o->GetValue(value));
        stored = WideToAnsi(value);
        break;
    }
    // Existing settings are the base, and the profiles change only what they cover. If they cannot
    // be read whole, this is logged and the import goes on with what was loaded.
    if (!stored.empty()) {
        if (!settings.LoadFromParameterString(stored))
            Error("The stored simulation settings of the project could not be read whole: " + settings.LastError);
    } else {
        settings.SetDefaults();
        // Both are switched off after the defaults, so that only an imported profile can enable
        // them.
        settings.OperatingPoint.Enabled = false;
        settings.Transient.Enabled = false;
    }
    GlobalParameters.CopyTo(settings.GlobalParameters);
    for (const auto& profile : profiles) {
        if (!profile->Selected) continue;
        AddLogText(Log.get(), cLogEvent, "Importing simulation profile - " + profile->ProfileName);
        ApplyProfile(*profile, settings);
    }
    // Saved once, after the last profile, so the project gets a single combined value. This also
    // happens when no profile was selected, which still stores the global parameters.
    const AnsiString text = settings.SaveToParameterString();
    OleCheck(options->BeginAddItem());
    OleCheck(options->AddItem(item, AnsiToWide(text)));
}

// Leaves at most one selected profile per main analysis, then makes sure that each kind of
// secondary analysis is kept by only one of those. In both steps the first one found wins unless a
// later one is the active profile.
void TPSpiceSimulationProfileImportManager::Reconcile(std::vector<std::unique_ptr<TPSpiceSimulationProfile>>& profiles) {
    // Classes in the order they are looked for.
    static const int kClasses[] = {0, 1, 3, 2};
    // A profile belongs to the first main analysis it has enabled, so one with both transient and
    // AC sweep counts as transient. -1 means that it has none.
    auto classOf = [](const TPSpiceSimulationProfile& p) {
        for (int c : kClasses)
            if (p.Enabled(c)) return c;
        return -1;
    };
    auto className = [](int c) {
        switch (c) {
            case 0: return "Transient";
            case 1: return "AC Sweep";
            case 3: return "Bias";
            default: return "DC Sweep";
        }
    };
    // Indexed directly by the analysis numbers 0 to 3 that classOf returns.
    TPSpiceSimulationProfile* holders[4] = {nullptr, nullptr, nullptr, nullptr};
    for (const auto& owned : profiles) {
        TPSpiceSimulationProfile* p = owned.get();
        const int c = classOf(*p);
        // A profile without a main analysis is never selected, even if it holds a secondary sweep.
        if (c < 0) continue;
        // A reference to the slot, so that assigning to it below changes the array.
        TPSpiceSimulationProfile*& holder = holders[c];
        const AnsiString message = AnsiString("Cannot import multiple ") + className(c) + " profiles, profile ignored - ";
        // With transient profiles A, B and C, of which B is active, A takes the slot, B replaces
        // it and A is reported, and then C is reported.
        if (!holder) {
            holder = p;
        } else if (p->IsActive) {
            Error(message + holder->ProfileName);
            holder = p;
        } else {
            Error(message + p->ProfileName);
        }
    }
    // Done only now, because a holder could still be replaced while the profiles were being gone
    // through.
    for (TPSpiceSimulationProfile* h : holders)
        if (h) h->Selected = true;

    // One kind of secondary analysis: how to recognise it in a profile and how to switch it off
    // there. The lambdas below capture nothing, which lets them be stored as plain function
    // pointers.
    struct TSecondary {
        const char* message;
        bool (*has)(const TPSpiceSimulationProfile&);
        void (*drop)(TPSpiceSimulationProfile&);
    };
    // The first two kinds both live in analysis 5 and are told apart by variable type 4, so a
    // profile can match only one of them. A parameter sweep from one profile and a temperature
    // sweep from another can therefore both survive.
    const TSecondary secondaries[] = {
        {"Cannot import multiple Parametric Sweep analyses, analysis setup ignored - ",
         [](const TPSpiceSimulationProfile& p) { return p.Enabled(5) && p.Analysis(5).I(1) != 4; },
         [](TPSpiceSimulationProfile& p) { p.DropParametric = true; }},
        {"Cannot import multiple Parametric Temperature Sweep analyses, analysis setup ignored - ",
         [](const TPSpiceSimulationProfile& p) { return p.Enabled(5) && p.Analysis(5).I(1) == 4; },
         [](TPSpiceSimulationProfile& p) { p.DropParametric = true; }},
        {"Cannot import multiple Monte Carlo analyses, analysis setup ignored - ",
         [](const TPSpiceSimulationProfile& p) { return p.Enabled(4); },
         [](TPSpiceSimulationProfile& p) { p.DropMonteCarlo = true; }},
    };
    for (const TSecondary& kind : secondaries) {
        TPSpiceSimulationProfile* keeper = nullptr;
        // Goes by class order, not file order: of two profiles with Monte Carlo, neither active,
        // the transient one keeps it over the AC one.
        for (int c : kClasses) {
            TPSpiceSimulationProfile* h = holders[c];
            if (!h || !kind.has(*h)) continue;
            if (!keeper) {
                keeper = h;
            } else if (h->IsActive) {
                // Only the secondary analysis is taken from the earlier keeper; it stays selected
                // for its main analysis.
                kind.drop(*keeper);
                Error(kind.message + keeper->ProfileName);
                keeper = h;
            } else {
                kind.drop(*h);
                Error(kind.message + h->ProfileName);
            }
        }
    }
}
