/*
 * Keeps parameters as Name=Value pairs joined by "|", and converts between that text and a list of
 * objects. Parsing splits the text and passes each pair through AddParameter, which trims it;
 * writing walks the list in order and joins it again. Lookups share one name comparison and answer
 * the first match. The string-level functions build on the list: reading goes through a single
 * cached parse of the last text, while writing parses into a list of its own and leaves the cache
 * alone.
 */
#include "Rt_Param.h"

#include <cstring>

#include "SysUtils.h"

namespace {

// Blanks and control characters, as the runtime's Trim sees them.
inline bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Text made up only of blanks gives an empty string, because the first loop then runs b up to e.
AnsiString TrimText(const AnsiString& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

inline char UpAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Narrows a name for comparison: bytes below 32 go at both ends, blanks stay,
// and at least one byte of a non-empty text is kept.
void NarrowName(const AnsiString& s, size_t& begin, size_t& end) {
    begin = 0;
    end = s.size();
    // Leaving here keeps end - 1 below from wrapping around. The loops then stop one byte short of
    // emptying the range: for bytes 1, 2 the range is 1..2, so the second byte stays.
    if (end == 0) return;
    while (begin + 1 < end && static_cast<unsigned char>(s[begin]) < 32) ++begin;
    while (end - 1 > begin && static_cast<unsigned char>(s[end - 1]) < 32) --end;
}

// One pass from left to right that does not rescan what it inserted. The search text must not be
// empty, or i would stop advancing.
AnsiString ReplaceAll(const AnsiString& text, const char* from, const char* to) {
    const size_t n = std::strlen(from);
    AnsiString out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, n, from) == 0) {
            out += to;
            i += n;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The shared parse cache of GetParameterFromString. Plain pointers: the
// unit's shut-down frees them, and it may run after this file's global
// objects are destroyed.
struct ParameterCache {
    TParameterList* List = nullptr;
    AnsiString* Text = nullptr;  // the last text parsed into List
    uint32_t Parses = 0;
};
// Constant initialization makes the cache usable even from another file's global constructors.
constinit ParameterCache gCache;

}  // namespace

// ---------------------------------------------------------------------------

TParameter::TParameter(const AnsiString& name, const AnsiString& value) : Name(name), Value(TrimText(value)) {}

// Ignores case for a-z only; other bytes must match exactly. Blanks count, so " A" and "A" differ.
bool SameParameterName(const AnsiString& a, const AnsiString& b) {
    size_t ab, ae, bb, be;
    NarrowName(a, ab, ae);
    NarrowName(b, bb, be);
    if (ae - ab != be - bb) return false;
    for (size_t i = 0; i < ae - ab; ++i)
        if (UpAscii(a[ab + i]) != UpAscii(b[bb + i])) return false;
    return true;
}

TParameterList::TParameterList() = default;
TParameterList::~TParameterList() = default;

void TParameterList::Clear() { items_.clear(); }

// The list keeps ownership; the pointer is good until that item is removed or the list is cleared
// or destroyed.
TParameter* TParameterList::Items(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

// Names that trim to nothing are dropped silently. Duplicates are appended, but lookups keep
// finding the earlier one.
void TParameterList::AddParameter(const AnsiString& name, const AnsiString& value) {
    AnsiString trimmed = TrimText(name);
    if (trimmed.empty()) return;
    items_.push_back(std::make_unique<TParameter>(trimmed, value));
}

void TParameterList::AddParameterPChar(const AnsiString& name, const char* value) {
    AddParameter(name, value ? AnsiString(value) : AnsiString());
}

TParameter* TParameterList::FindParameter(const AnsiString& name) const {
    for (const auto& p : items_)
        if (SameParameterName(p->Name, name)) return p.get();
    return nullptr;
}

bool TParameterList::GetState_ParameterAsString(const AnsiString& name, AnsiString& value) const {
    value.clear();
    TParameter* p = FindParameter(name);
    if (!p) return false;
    value = TrimText(p->Value);
    return true;
}

// A missing name leaves flag as it was; a value other than "True" in any case, "1" included, gives
// false.
bool TParameterList::GetState_ParameterAsBoolean(const AnsiString& name, bool& flag) const {
    TParameter* p = FindParameter(name);
    if (!p) return false;
    flag = SameParameterName(p->Value, "True");
    return true;
}

bool TParameterList::GetState_ParameterAsInteger(const AnsiString& name, int32_t& number) const {
    TParameter* p = FindParameter(name);
    if (!p) return false;
    // Parsed into a local so that number keeps its old value when the text is no integer.
    int32_t n = 0;
    if (!TryStrToInt(p->Value, n)) return false;
    number = n;
    return true;
}

// Takes out the first match only, so a later duplicate becomes the one that lookups find.
bool TParameterList::RemoveParameter(const AnsiString& name) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (SameParameterName((*it)->Name, name)) {
            items_.erase(it);
            return true;
        }
    }
    return false;
}

// "A=1|B|C=x=y" gives A with "1" and C with "x=y": B has no "=", and only the first "=" of a
// segment splits it.
void TParameterList::SetState_FromPChar(const char* text) {
    // Runs before text is read, so text must not point into this list's own strings. Null text
    // leaves the list empty.
    Clear();
    if (!text) return;
    const char* segment = text;
    const char* valueStart = nullptr;  // set while scanning a value
    AnsiString name;
    for (const char* p = text;; ++p) {
        const char c = *p;
        if (c == '=' && !valueStart) {
            name.assign(segment, static_cast<size_t>(p - segment));
            valueStart = p + 1;
        } else if (c == '|' || c == '\0') {
            // A segment without "=" carries no pair and is dropped.
            if (valueStart) AddParameter(name, AnsiString(valueStart, static_cast<size_t>(p - valueStart)));
            // Tested after the add, so the last pair is stored although no "|" follows it.
            if (c == '\0') break;
            segment = p + 1;
            valueStart = nullptr;
        }
    }
}

void TParameterList::SetState_FromString(const AnsiString& text) { SetState_FromPChar(text.c_str()); }

// Nothing is escaped here: a "|" inside a value would start a new segment when read back.
AnsiString TParameterList::GetState_ToString() const {
    AnsiString out;
    bool first = true;
    for (const auto& p : items_) {
        if (!first) out += '|';
        first = false;
        out += p->Name;
        out += '=';
        // An empty value is written as one blank, which reads back as empty.
        out += p->Value.empty() ? AnsiString(" ") : p->Value;
    }
    return out;
}

bool TParameterList::GetState_ToPChar(char* buffer, size_t size) const {
    if (!buffer || size == 0) return false;
    const AnsiString text = GetState_ToString();
    // The extra byte is the terminator: "A=1" needs a size of 4.
    if (text.size() + 1 > size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// ---------------------------------------------------------------------------

bool GetParameterFromString(const char* text, const AnsiString& name, AnsiString& value) {
    value.clear();
    if (!text || !*text) return false;
    if (!gCache.List) gCache.List = new TParameterList;
    // Compares contents, not addresses, so a caller's buffer that was changed in place is parsed
    // again.
    if (!gCache.Text || *gCache.Text != text) {
        delete gCache.Text;
        gCache.Text = new AnsiString(text);
        gCache.List->SetState_FromPChar(gCache.Text->c_str());
        ++gCache.Parses;
    }
    TParameter* p = gCache.List->FindParameter(name);
    if (!p) return false;
    value = p->Value;
    return true;
}

bool GetParameterFromShortString(const char* text, const ShortString& name, ShortString& value) {
    AnsiString v;
    const bool found = GetParameterFromString(text, name.str(), v);
    value = v;
    return found;
}

// Rewrites the whole text, which drops segments without "=". When the result does not fit, the
// buffer stays untouched, unlike in GetState_ToPChar, which empties it. Setting B to 2 in
// "A=1|B=1" needs 8 bytes.
bool SetParameterInString(char* buffer, size_t size, const AnsiString& name, const AnsiString& value) {
    if (!buffer || size == 0) return false;
    // Read no further than the buffer, terminated or not.
    const AnsiString current(buffer, strnlen(buffer, size));
    TParameterList list;
    list.SetState_FromString(current);
    if (TParameter* p = list.FindParameter(name))
        p->Value = TrimText(value);
    else
        list.AddParameter(name, value);
    const AnsiString text = list.GetState_ToString();
    if (text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Decode a value only after the list was split, since the restored "|" and "=" would act as
// separators: "a[]b{}c" becomes "a|b=c".
AnsiString DecodeParameterEscapes(const AnsiString& text) {
    return ReplaceAll(ReplaceAll(text, "[]", "|"), "{}", "=");
}

AnsiString EncodeParameterEscapes(const AnsiString& text) {
    AnsiString out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|')
            out += "[]";
        else if (c == '=')
            out += "{}";
        else
            out += c;
    }
    return out;
}

uint32_t ParameterCacheParseCount() { return gCache.Parses; }

void InitParamUnit() {}

// Nulling the pointers makes a second call harmless and lets a later lookup build the cache anew.
// The parse count carries on.
void FinalizeParamUnit() {
    delete gCache.List;
    delete gCache.Text;
    gCache.List = nullptr;
    gCache.Text = nullptr;
}
