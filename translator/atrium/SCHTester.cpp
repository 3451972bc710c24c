/*
 * Reduces two sheet dumps or two netlists to comparable forms and reports the first difference as
 * text, with an empty text meaning equality. For sheets, the constructor gathers the font table
 * first, because CanonicalLine later resolves font numbers against it and drops the fields that
 * are not compared. For netlists, two readers turn different file layouts into the same list of
 * nets, whose nodes are then compared as sets. WriteVerdict turns the resulting text into the
 * result file.
 */
#include "SCHTester.h"

#include <cstring>
#include <sstream>

#include "Rt_Param.h"
#include "WinFiles.h"

WideString BStrToWide(const char16_t* text) {
    if (!text) return WideString();
    uint32_t bytes = 0;
    // The length is copied bytewise from just before the text, so no alignment is assumed. A
    // prefix of 6 bytes gives 3 characters, and zero characters inside the text are kept because
    // no terminator is searched for.
    std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
    return WideString(text, bytes / sizeof(char16_t));
}

namespace schtester {
namespace {

const char* const kFontFields[] = {"Size", "Rotation", "Underline", "Italic", "Bold", "StrikeOut", "FontName"};

int32_t IntegerOf(const TParameterList& list, const AnsiString& name) {
    int32_t value = 0;
    // A missing or unreadable number counts as 0, so a record that omits a field equals one that
    // states 0.
    return list.GetState_ParameterAsInteger(name, value) ? value : 0;
}

bool BooleanOf(const TParameterList& list, const AnsiString& name) {
    AnsiString value;
    return list.GetState_ParameterAsString(name, value) && SameText(value, "True");
}

AnsiString StringOf(const TParameterList& list, const AnsiString& name) {
    AnsiString value;
    list.GetState_ParameterAsString(name, value);
    return value;
}

bool IsRecord(const TParameterList& list, const char* record) { return StringOf(list, "Record") == record; }

// Equal without regard to ASCII letter case (the compared texts are 8-bit).
bool SameAsciiText(const AnsiString& a, const AnsiString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::vector<AnsiString> Words(const AnsiString& line) {
    std::istringstream in(line);
    std::vector<AnsiString> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ContainsNoCase(const AnsiString& line, const char* what) {
    // Only the line is upper-cased, so what must be passed in upper case to be found.
    return UpperCase(line).find(what) != AnsiString::npos;
}

// A signal-list node "U1.3" is "U1-3" in the other form.
AnsiString SignalNode(AnsiString node) {
    for (char& c : node)
        if (c == '.') c = '-';
    return node;
}

void AddNode(TNetList& net, const AnsiString& node) {
    // Keeping each node once is what lets CompareNetlists treat equal node counts as a sign of
    // equal sets.
    for (const AnsiString& n : net.Nodes)
        if (n == node) return;
    net.Nodes.push_back(node);
}

// Form A: "*SIGNAL* <name> ... <count>" opens a net; the lines up to the next
// signal line or an empty line are connections "<node> <node> ... <count>",
// each followed by <count> coordinate lines; "@@@" stands for no node.
void ReadSignalList(const TStringList& lines, std::vector<TNetList>& nets) {
    TNetList* net = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString line = Trim(lines.Strings(i));
        if (line.empty()) {
            net = nullptr;
            continue;
        }
        const std::vector<AnsiString> words = Words(line);
        int32_t skip = 0;
        if (ContainsNoCase(line, "*SIGNAL*")) {
            nets.push_back(TNetList{words.size() > 1 ? words[1] : AnsiString(), {}});
            // The pointer is taken afresh after each push_back, since growing the vector may move
            // the nets and leave an older pointer dangling.
            net = &nets.back();
            // With two words or fewer there is no count, and the last word is the net's name:
            // "*SIGNAL* GND" skips nothing, while "*SIGNAL* GND 3" skips three lines.
            if (words.size() > 2) skip = StrToIntDef(words.back(), 0);
        } else if (net) {
            // Only the first two words are nodes. "U1.3 @@@ 2" adds the single node "U1-3" and
            // skips the two lines after it.
            for (size_t w = 0; w < 2 && w < words.size(); ++w)
                if (words[w] != "@@@") AddNode(*net, SignalNode(words[w]));
            if (words.size() > 2) skip = StrToIntDef(words.back(), 0);
        }
        if (skip > 0) i += skip;  // coordinate lines (a count past the end stops the loop)
    }
}

// Form B: "(" opens a net, the next line is its name, the lines up to ")"
// are its nodes (trimmed, upper-cased, each kept once).
void ReadBracketed(const TStringList& lines, std::vector<TNetList>& nets) {
    for (int i = 0; i < lines.Count(); ++i) {
        if (lines.Strings(i).find('(') == AnsiString::npos) continue;
        // The name line is taken without looking for brackets in it. A file that ends right after
        // "(" adds no net.
        if (++i >= lines.Count()) break;
        nets.push_back(TNetList{Trim(lines.Strings(i)), {}});
        for (++i; i < lines.Count() && lines.Strings(i).find(')') == AnsiString::npos; ++i) {
            const AnsiString node = UpperCase(Trim(lines.Strings(i)));
            if (!node.empty()) AddNode(nets.back(), node);
        }
    }
}

}  // namespace

bool SameFont(const TFont& a, const TFont& b) {
    return a.Size == b.Size && a.Rotation == b.Rotation && a.Underline == b.Underline && a.Italic == b.Italic &&
           a.Bold == b.Bold && a.StrikeOut == b.StrikeOut && SameAsciiText(a.FontName, b.FontName);
}

TSCHFile::TSCHFile(const AnsiString& fileName) {
    Lines.LoadFromFile(fileName);
    TParameterList list;
    for (int i = 0; i < Lines.Count(); ++i) {
        list.SetState_FromString(Lines.Strings(i));
        if (!IsRecord(list, "31")) continue;
        const int32_t count = IntegerOf(list, "FontIDCount");
        // Font numbers start at 1 while the vector starts at 0, so font 1 of the first font record
        // becomes Fonts[0]; CanonicalLine relies on this shift.
        for (int32_t k = 1; k <= count; ++k) {
            const AnsiString n = IntToStr(k);
            Fonts.push_back(TFont{IntegerOf(list, "Size" + n), IntegerOf(list, "Rotation" + n),
                                  BooleanOf(list, "Underline" + n), BooleanOf(list, "Italic" + n),
                                  BooleanOf(list, "Bold" + n), BooleanOf(list, "StrikeOut" + n),
                                  StringOf(list, "FontName" + n)});
        }
    }
}

TCanonicalLine TSCHFile::CanonicalLine(int32_t index) const {
    TCanonicalLine result;
    TParameterList list;
    list.SetState_FromString(Lines.Strings(index));
    // Such a record yields an empty text and no font, so two of them at the same position match
    // whatever else they contain. The line still counts towards the number of lines.
    if (IsRecord(list, "41") && SameText(StringOf(list, "Name"), "PinUniqueId")) return result;
    if (IsRecord(list, "31")) {
        const int32_t count = IntegerOf(list, "FontIDCount");
        // The individual font entries are removed because fonts are compared where they are used,
        // which lets two dumps number the same fonts differently. FontIDCount stays in the text,
        // so tables of different length still differ.
        for (int32_t k = 1; k <= count; ++k)
            for (const char* field : kFontFields) list.RemoveParameter(field + IntToStr(k));
    } else if (IsRecord(list, "30")) {
        list.RemoveParameter("FileName");
    } else {
        int32_t fontId = 0;
        if (list.GetState_ParameterAsInteger("FontID", fontId)) {
            if (fontId < 1 || static_cast<size_t>(fontId) > Fonts.size())
                throw Exception("Line " + IntToStr(index + 1) + " names font " + IntToStr(fontId) +
                                ", which is not in the font table");
            // The result points into Fonts, so it must not outlive this object or a change to that
            // vector.
            result.Font = &Fonts[static_cast<size_t>(fontId - 1)];
        }
        // The number itself is dropped once resolved: FontID 1 in one dump equals FontID 3 in the
        // other if both entries describe the same font.
        list.RemoveParameter("UniqueID");
        list.RemoveParameter("FontID");
    }
    result.Text = list.GetState_ToString();
    return result;
}

TNetFile::TNetFile(const AnsiString& fileName, TForm form) {
    TStringList lines;
    lines.LoadFromFile(fileName);
    if (form == TForm::SignalList)
        ReadSignalList(lines, Nets);
    else
        ReadBracketed(lines, Nets);
}

const TNetList* TNetFile::FindNet(const AnsiString& name) const {
    // If a name occurs more than once, the first net in file order is returned.
    for (const TNetList& net : Nets)
        if (net.Name == name) return &net;
    return nullptr;
}

AnsiString CompareSheets(const TSCHFile& first, const TSCHFile& second) {
    // An empty first dump is reported as a difference even when the second is empty too, so two
    // empty files do not pass as equal.
    if (first.LineCount() == 0 || first.LineCount() != second.LineCount()) return "Number of lines are different";
    for (int32_t i = 0; i < first.LineCount(); ++i) {
        const TCanonicalLine a = first.CanonicalLine(i);
        const TCanonicalLine b = second.CanonicalLine(i);
        // A line with a font never equals one without; the null tests also guard the dereferences.
        const bool fontsEqual = (!a.Font && !b.Font) || (a.Font && b.Font && SameFont(*a.Font, *b.Font));
        if (!SameAsciiText(a.Text, b.Text) || !fontsEqual) return "Line " + IntToStr(i + 1) + " is different";
    }
    return AnsiString();
}

AnsiString CompareNetlists(const TNetFile& first, const TNetFile& second, const AnsiString& secondName) {
    if (first.NetCount() != second.NetCount()) return "Number of nets are different";
    for (const TNetList& net : first.Nets) {
        const TNetList* other = second.FindNet(net.Name);
        if (!other) return "Net " + net.Name + "is missing from netlist " + secondName;
        // Nodes are unique within a net, so once the counts agree, finding each node of the first
        // net in the other proves the sets equal, and no search in the opposite direction is
        // needed.
        if (other->Nodes.size() != net.Nodes.size()) return "Number of Nodes for net " + net.Name + " are different.";
        for (const AnsiString& node : net.Nodes) {
            bool found = false;
            for (const AnsiString& o : other->Nodes) found = found || o == node;
            if (!found) return "Missing node " + node + " from tolvar netlist.";
        }
    }
    return AnsiString();
}

void WriteVerdict(const AnsiString& resultFile, const AnsiString& difference) {
    if (FileExists(resultFile)) DeleteFile(resultFile);
    TStringList verdict;
    verdict.Add(difference.empty() ? "True" : "False");
    verdict.Add(difference.empty() ? AnsiString("No difference") : difference);
    verdict.SaveToFile(resultFile);
}

}  // namespace schtester
