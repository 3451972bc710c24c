/*
 * Reads and writes settings held as name=value lines under bracketed section headers, with the
 * typed calls built on ReadString and WriteString. TIniFile works against the disk: lookups and
 * edits first refresh its cached lines if the file changed, and an edit writes the whole file back
 * at once. TMemIniFile parses the file into sections when constructed, and its edits stay in
 * memory until UpdateFile. TIniFile keeps raw lines, so comments and blank lines survive an edit,
 * while TMemIniFile drops them on loading. In both, a lookup stops at the first section and the
 * first value that match.
 */
#include "IniFiles.h"

#include <sys/stat.h>

#include "WinFiles.h"

// --- TCustomIniFile ----------------------------------------------------------------

int32_t TCustomIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int32_t def) {
    AnsiString s = ReadString(section, ident, AnsiString());
    // Turns the C form of a hexadecimal number into the Pascal one that StrToIntDef understands:
    // 0x1F becomes $1F. A bare 0x has no digits and is left as it is.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
    return StrToIntDef(s, def);
}

void TCustomIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int32_t value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) {
    // Goes through ReadInteger, so any non-zero number counts as true, while words such as yes are
    // not numbers and give def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double def) {
    AnsiString s = ReadString(section, ident, AnsiString());
    double v;
    // v is set only when the conversion succeeds, so it must not be used on any other path.
    if (!s.empty() && TryStrToFloat(s, v)) return v;
    return def;
}

void TCustomIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

// Judged by the value names found, so a header with no values under it counts as missing.
bool TCustomIniFile::SectionExists(const AnsiString& section) {
    TStringList names;
    ReadSection(section, names);
    return names.Count() > 0;
}

bool TCustomIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
    TStringList names;
    ReadSection(section, names);
    return names.IndexOf(ident) >= 0;
}

// --- TIniFile ------------------------------------------------------------------------

namespace {

// Ignores case. Names of different length are ruled out first, which spares the upper-casing for
// most lines.
bool SameIniName(const AnsiString& a, const AnsiString& b) {
    return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

// What a line of an ini file is.
struct IniLine {
    enum Kind { Other, Section, Value } kind = Other;
    AnsiString name;   // section or value name
    AnsiString value;  // for values: trimmed, without enclosing quotes
};

// The one place where TIniFile interprets a line. Blank lines, lines starting with a semicolon and
// text without an equals sign stay Other, so searches pass over them while the raw text is kept.
// For Title = "a=b " the name is Title and the value is a=b with its last space, since the first
// equals sign splits and the quotes go after trimming.
IniLine Classify(const AnsiString& raw) {
    IniLine line;
    AnsiString t = Trim(raw);
    if (t.empty() || t[0] == ';') return line;
    if (t[0] == '[') {
        size_t close = t.find(']');
        line.kind = IniLine::Section;
        // Text after the closing bracket is ignored, and without a bracket the rest of the line is
        // the name: both [Main] x and [Main give Main.
        line.name = Trim(t.substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1));
        return line;
    }
    size_t eq = t.find('=');
    if (eq == AnsiString::npos) return line;
    line.kind = IniLine::Value;
    line.name = Trim(t.substr(0, eq));
    AnsiString v = Trim(t.substr(eq + 1));
    // Just one matching pair is removed. The length test keeps a value that is a single quote mark
    // from being taken as both ends.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    line.value = v;
    return line;
}

// A fingerprint for noticing that a file was edited or replaced without reading it. The inode can
// tell a replacement apart even when time and size agree.
struct Identity {
    bool exists = false;
    ino_t ino = 0;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    // Two missing files compare equal, so a file that stays absent is not looked into again.
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const AnsiString& file) {
    Identity id;
    struct stat st {};
    // Any failure of stat gives the default, which stands for a missing file.
    if (::stat(file.c_str(), &st) != 0) return id;
    id.exists = true;
    id.ino = st.st_ino;
    // Seconds are widened before multiplying: 2 s and 5 ns give 2000000005.
    id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.size = static_cast<int64_t>(st.st_size);
    return id;
}

}  // namespace

// The cached file as raw lines without their endings. Line numbers found in it hold only until the
// next Refresh or edit, so each method refreshes first and then searches.
struct TIniFile::State {
    std::vector<AnsiString> lines;
    bool loaded = false;
    Identity identity;

    // Reads the file again when it changed since it was last seen.
    void Refresh(const AnsiString& file) {
        Identity id = IdentityOf(file);
        if (loaded && id == identity) return;
        lines.clear();
        loaded = true;
        // Taken before the read, so a change made while reading shows up as a difference at the
        // next call.
        identity = id;
        std::string bytes;
        if (!id.exists || !ReadWholeFile(file, bytes)) return;
        size_t p = 0, n = bytes.size();
        // Accepts CR LF, LF or CR as a line end. Blank lines are kept as empty entries, but a line
        // end at the very end of the file adds none.
        while (p < n) {
            size_t start = p;
            while (p < n && bytes[p] != '\r' && bytes[p] != '\n') ++p;
            lines.push_back(bytes.substr(start, p - start));
            if (p < n && bytes[p] == '\r') ++p;
            if (p < n && bytes[p] == '\n') ++p;
        }
    }

    // Writes all lines with CR LF, whatever endings the file had before. On failure the next
    // Refresh reads the disk again, so the edit that could not be saved is dropped.
    void Save(const AnsiString& file) {
        std::string bytes;
        for (const AnsiString& l : lines) {
            bytes += l;
            bytes += "\r\n";
        }
        if (!WriteFileAtomically(file, bytes)) {
            loaded = false;  // memory may now differ from the file
            throw EIniFileException("Unable to write to " + file);
        }
        // Records our own write, so that the next Refresh does not mistake it for a change from
        // outside.
        identity = IdentityOf(file);
    }

    // The first section of that name: [header line, end) where end is the
    // next section's header or the end of the file; false when missing.
    bool FindSection(const AnsiString& name, size_t& header, size_t& end) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            IniLine l = Classify(lines[i]);
            if (l.kind == IniLine::Section && SameIniName(l.name, name)) {
                // With the lines [A], x=1, [B], section A gives header 0 and end 2, and B gives
                // header 2 and end 3.
                header = i;
                end = i + 1;
                while (end < lines.size() && Classify(lines[end]).kind != IniLine::Section) ++end;
                return true;
            }
        }
        return false;
    }

    // The line of a value inside [from, to), or npos.
    size_t FindValue(size_t from, size_t to, const AnsiString& ident) const {
        for (size_t i = from; i < to; ++i) {
            IniLine l = Classify(lines[i]);
            if (l.kind == IniLine::Value && SameIniName(l.name, ident)) return i;
        }
        return AnsiString::npos;
    }
};

TIniFile::TIniFile(const AnsiString& fileName) : TCustomIniFile(fileName), state_(std::make_unique<State>()) {}
TIniFile::~TIniFile() = default;

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
    state_->Refresh(fileName_);
    size_t header, end;
    // header and end are set only when the section was found, so they may be read only after this
    // test.
    if (!state_->FindSection(section, header, end)) return def;
    size_t i = state_->FindValue(header + 1, end, ident);
    // def is for a missing value; a value that is present but empty answers an empty string.
    return i == AnsiString::npos ? def : Classify(state_->lines[i]).value;
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
    State& s = *state_;
    s.Refresh(fileName_);
    AnsiString line = ident + "=" + value;
    size_t header, end;
    if (!s.FindSection(section, header, end)) {
        s.lines.push_back("[" + section + "]");
        s.lines.push_back(line);
    } else if (size_t i = s.FindValue(header + 1, end, ident); i != AnsiString::npos) {
        // The whole line is replaced, so its former spacing, quotes and spelling of the name give
        // way to what the caller passed.
        s.lines[i] = line;
    } else {
        // After the section's last non-blank line, before the blank lines
        // that separate it from the next section.
        size_t at = end;
        while (at > header + 1 && Trim(s.lines[at - 1]).empty()) --at;
        // For [A], x=1, a blank line and [B], the new line goes in at 2, ahead of the blank one. A
        // section holding nothing but blank lines gets it right below the header.
        s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    }
    s.Save(fileName_);
}

// Searches the cached lines directly instead of building a list of names, with the same matching
// as ReadString.
bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
    state_->Refresh(fileName_);
    size_t header, end;
    return state_->FindSection(section, header, end) && state_->FindValue(header + 1, end, ident) != AnsiString::npos;
}

// The list is emptied even when the section is missing. Names come in file order, and a repeated
// name appears each time.
void TIniFile::ReadSection(const AnsiString& section, TStrings& strings) {
    strings.BeginUpdate();
    try {
        strings.Clear();
        state_->Refresh(fileName_);
        size_t header, end;
        if (state_->FindSection(section, header, end))
            for (size_t i = header + 1; i < end; ++i) {
                IniLine l = Classify(state_->lines[i]);
                if (l.kind == IniLine::Value) strings.Add(l.name);
            }
    } catch (...) {
        // EndUpdate has to run on the way out of an exception as well, or the list would stay in
        // its updating state; the other list-filling methods do the same.
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

void TIniFile::ReadSections(TStrings& strings) {
    strings.BeginUpdate();
    try {
        strings.Clear();
        state_->Refresh(fileName_);
        std::vector<AnsiString> seen;
        for (const AnsiString& raw : state_->lines) {
            IniLine l = Classify(raw);
            if (l.kind != IniLine::Section) continue;
            bool dup = false;
            // Sections repeated in the file are listed once, in their first spelling, as lookups
            // reach only the first of them.
            for (const AnsiString& n : seen) dup = dup || SameIniName(n, l.name);
            if (dup) continue;
            seen.push_back(l.name);
            strings.Add(l.name);
        }
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

// Collects the names into a list of its own, then fetches each value with ReadString, so the
// values come out trimmed and without enclosing quotes.
void TIniFile::ReadSectionValues(const AnsiString& section, TStrings& strings) {
    TStringList keys;
    ReadSection(section, keys);
    strings.BeginUpdate();
    try {
        strings.Clear();
        for (int i = 0; i < keys.Count(); ++i)
            strings.Add(keys[i] + "=" + ReadString(section, keys[i], AnsiString()));
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

// Removes the header and everything up to the next header, comments and blank lines included. Only
// the first section of that name goes, and the file is not written when there is none.
void TIniFile::EraseSection(const AnsiString& section) {
    State& s = *state_;
    s.Refresh(fileName_);
    size_t header, end;
    if (!s.FindSection(section, header, end)) return;
    s.lines.erase(s.lines.begin() + static_cast<std::ptrdiff_t>(header), s.lines.begin() + static_cast<std::ptrdiff_t>(end));
    s.Save(fileName_);
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    State& s = *state_;
    s.Refresh(fileName_);
    size_t header, end;
    if (!s.FindSection(section, header, end)) return;
    size_t i = s.FindValue(header + 1, end, ident);
    // Nothing to delete means no write, so the file keeps its time stamp.
    if (i == AnsiString::npos) return;
    s.lines.erase(s.lines.begin() + static_cast<std::ptrdiff_t>(i));
    s.Save(fileName_);
}

// Edits are already on disk, so there is nothing to flush; dropping the loaded mark makes the next
// access read the file afresh.
void TIniFile::UpdateFile() { state_->loaded = false; }

// --- TMemIniFile ---------------------------------------------------------------------

TMemIniFile::TMemIniFile(const AnsiString& fileName) : TCustomIniFile(fileName) { LoadValues(); }
TMemIniFile::~TMemIniFile() = default;

// caseSensitive_ decides for section and value names alike, so changing it changes which entries
// later lookups find.
bool TMemIniFile::SameName(const AnsiString& a, const AnsiString& b) const {
    return caseSensitive_ ? a == b : SameIniName(a, b);
}

// The pointer leads into sections_ and must not be used after sections are added, removed or
// reloaded.
TMemIniFile::Section* TMemIniFile::FindSection(const AnsiString& name) {
    for (Section& s : sections_)
        if (SameName(s.name, name)) return &s;
    return nullptr;
}

// Compares the trimmed text before the first equals sign. A line without one is never matched,
// which lets callers split the found line without checking again.
int TMemIniFile::FindLine(const Section& s, const AnsiString& ident) const {
    for (size_t i = 0; i < s.lines.size(); ++i) {
        size_t eq = s.lines[i].find('=');
        if (eq != AnsiString::npos && SameName(Trim(s.lines[i].substr(0, eq)), ident)) return static_cast<int>(i);
    }
    return -1;
}

// Throws away edits not yet written. A file that is missing or cannot be read leaves the object
// with no sections.
void TMemIniFile::LoadValues() {
    sections_.clear();
    std::string bytes;
    if (!fileName_.empty() && FileExists(fileName_) && ReadWholeFile(fileName_, bytes)) {
        TStringList list;
        list.SetText(bytes);
        SetStrings(list);
    }
}

void TMemIniFile::SetStrings(const TStrings& list) {
    sections_.clear();
    Section* current = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        AnsiString s = Trim(list[i]);
        if (s.empty() || s[0] == ';') continue;
        // The bracket must close at the very end of the line here, unlike in Classify: [A] x is no
        // header and joins the lines of the current section.
        if (s[0] == '[' && s.back() == ']') {
            // A repeated section stays a section of its own (reads find the
            // first), so writing the file back loses nothing.
            sections_.push_back(Section{Trim(s.substr(1, s.size() - 2)), {}});
            // Taken anew after each push_back, because adding a section may move the earlier ones.
            current = &sections_.back();
        } else if (current) {
            // Lines ahead of the first header have no section to belong to and are dropped. Lines
            // without an equals sign are kept as they are.
            current->lines.push_back(s);
        }
    }
}

void TMemIniFile::GetStrings(TStrings& list) {
    list.BeginUpdate();
    try {
        list.Clear();
        for (const Section& s : sections_) {
            list.Add("[" + s.name + "]");
            for (const AnsiString& l : s.lines) list.Add(l);
            // A blank line closes each section for readability; SetStrings skips it when the text
            // is loaded again.
            list.Add(AnsiString());
        }
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

AnsiString TMemIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
    Section* s = FindSection(section);
    if (!s) return def;
    int i = FindLine(*s, ident);
    if (i < 0) return def;
    const AnsiString& l = s->lines[static_cast<size_t>(i)];
    // Trims but leaves enclosing quotes in place, whereas TIniFile removes them.
    return Trim(l.substr(l.find('=') + 1));
}

// Changes memory only. A missing section is added at the end, and a new value goes after the last
// line of its section.
void TMemIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    AnsiString line = ident + "=" + value;
    int i = FindLine(*s, ident);
    if (i >= 0) s->lines[static_cast<size_t>(i)] = line;
    else s->lines.push_back(line);
}

void TMemIniFile::ReadSection(const AnsiString& section, TStrings& strings) {
    strings.BeginUpdate();
    try {
        strings.Clear();
        if (Section* s = FindSection(section))
            for (const AnsiString& l : s->lines) {
                size_t eq = l.find('=');
                if (eq != AnsiString::npos) strings.Add(Trim(l.substr(0, eq)));
            }
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

// Lists a repeated section each time it occurs, unlike TIniFile.
void TMemIniFile::ReadSections(TStrings& strings) {
    strings.BeginUpdate();
    try {
        strings.Clear();
        for (const Section& s : sections_) strings.Add(s.name);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

// Hands out the stored lines themselves, so spaces around the equals sign, quotes and lines
// without an equals sign all show.
void TMemIniFile::ReadSectionValues(const AnsiString& section, TStrings& strings) {
    strings.BeginUpdate();
    try {
        strings.Clear();
        if (Section* s = FindSection(section))
            for (const AnsiString& l : s->lines) strings.Add(l);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

void TMemIniFile::EraseSection(const AnsiString& section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it)
        if (SameName(it->name, section)) {
            sections_.erase(it);
            // Erasing invalidates the iterator, so the loop must end here; a later section of the
            // same name stays and becomes the one that lookups find.
            return;
        }
}

void TMemIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    Section* s = FindSection(section);
    if (!s) return;
    int i = FindLine(*s, ident);
    if (i >= 0) s->lines.erase(s->lines.begin() + i);
}

// Writes the sections as GetStrings lays them out. After a failure they are still in memory, so
// the call can be repeated.
void TMemIniFile::UpdateFile() {
    TStringList list;
    GetStrings(list);
    if (!WriteFileAtomically(fileName_, list.Text())) throw EIniFileException("Unable to write to " + fileName_);
}

void TMemIniFile::Clear() { sections_.clear(); }

// Without reload the present sections are kept, and the next UpdateFile writes them under the new
// name. With reload they are replaced by what the new file holds.
void TMemIniFile::Rename(const AnsiString& fileName, bool reload) {
    fileName_ = fileName;
    if (reload) LoadValues();
}
