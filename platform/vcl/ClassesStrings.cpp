// TStrings and TStringList.
#include "Classes.h"

// --- TStrings --------------------------------------------------------------------

void TStrings::Error(const char* message, int data) { throw EStringListError(Format(message, {data})); }

// Appending goes through Insert, so this base version suits only lists that accept a line at a
// given place. TStringList overrides it, because a sorted list refuses Insert and picks the place
// itself.
int TStrings::Add(const AnsiString& s) {
    int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const AnsiString& s, void* object) {
    int index = Add(s);
    PutObject(index, object);
    return index;
}

// Lines go in through AddObject, so a sorted target places each one by its own order and applies
// its own rule for duplicates. BeginUpdate stands outside the try: if it throws, the count was not
// raised and EndUpdate must not run.
void TStrings::AddStrings(const TStrings& strings) {
    BeginUpdate();
    try {
        for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(const TStrings& source) {
    // Without this check, Clear would empty the source before it is copied.
    if (&source == this) return;
    BeginUpdate();
    try {
        Clear();
        delimiter_ = source.delimiter_;
        quoteChar_ = source.quoteChar_;
        nameValueSeparator_ = source.nameValueSeparator_;
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The order matters. SetUpdateState runs while the count is still zero, because
// TStringList::Changing stays silent at any other count. Raising the count first would lose the
// OnChanging call.
void TStrings::BeginUpdate() {
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

// The count drops first, so that Changed, reached through SetUpdateState, sees zero and calls
// OnChange. In nested batches the inner calls only count: 2 goes to 1 silently, 1 goes to 0 and
// reports. Each BeginUpdate needs exactly one EndUpdate, also when an exception passes, hence the
// catch blocks in the callers.
void TStrings::EndUpdate() {
    --updateCount_;
    if (updateCount_ == 0) SetUpdateState(false);
}

// Texts are compared with != and not with CompareStrings, so the list's case setting plays no part
// here. Objects are not compared.
bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

void TStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    try {
        // Text and object of the first line are saved before Put overwrites them; the second line
        // is then filled from these copies.
        void* o1 = GetObject(index1);
        AnsiString s1 = Get(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s1);
        PutObject(index2, o1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

// Lines without a separator are skipped, so the line "a" does not match the name "a", while "a=1"
// does if the separator is '='. The first match wins, and the name part is compared by
// CompareStrings, so it follows the list's case setting.
int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < GetCount(); ++i) {
        AnsiString s = Get(i);
        size_t p = s.find(nameValueSeparator_);
        if (p != AnsiString::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const void* object) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

void TStrings::InsertObject(int index, const AnsiString& s, void* object) {
    Insert(index, s);
    PutObject(index, object);
}

// newIndex counts in the list after the line was taken out. With a, b, c, Move(0, 2) first leaves
// b, c and then inserts at 2, which gives b, c, a.
void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    BeginUpdate();
    try {
        AnsiString s = Get(curIndex);
        void* object = GetObject(curIndex);
        // The object travels with its line; it is not freed on the way.
        PutObject(curIndex, nullptr);
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Put(int index, const AnsiString& s) {
    void* object = GetObject(index);
    // The object is detached before Delete, because Delete in a list with a deleter would free it,
    // and the next step puts the same pointer back.
    PutObject(index, nullptr);
    Delete(index);
    InsertObject(index, s, object);
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

// Reads from the stream's current position to its end and replaces the whole list. With nothing
// left to read, the list ends up empty.
void TStrings::LoadFromStream(TStream& stream) {
    BeginUpdate();
    try {
        int64_t size = stream.Size() - stream.Position();
        AnsiString text(static_cast<size_t>(size > 0 ? size : 0), '\0');
        int32_t n = text.empty() ? 0 : stream.Read(text.data(), static_cast<int32_t>(text.size()));
        // Read may deliver fewer bytes than asked for. The text is cut to what arrived, so the
        // zero filling does not end up in the last line.
        text.resize(static_cast<size_t>(n > 0 ? n : 0));
        SetTextStr(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

void TStrings::SaveToStream(TStream& stream) const {
    AnsiString text = GetTextStr();
    stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}

// The last line gets a line break too. SetTextStr relies on this: it adds no empty line after a
// final break, so the text "a\r\n" loads as the one line "a".
AnsiString TStrings::GetTextStr() const {
    AnsiString r;
    for (int i = 0; i < GetCount(); ++i) {
        r += Get(i);
        r += "\r\n";
    }
    return r;
}

void TStrings::SetTextStr(const AnsiString& text) {
    BeginUpdate();
    try {
        Clear();
        size_t p = 0, n = text.size();
        // CR, LF and CR LF each end one line, since at most one CR and then one LF are stepped
        // over. "a\r\n\r\nb" gives "a", an empty line and "b". Add is used rather than Insert, so
        // a sorted list can be loaded as well.
        while (p < n) {
            size_t start = p;
            while (p < n && text[p] != '\r' && text[p] != '\n') ++p;
            Add(text.substr(start, p - start));
            if (p < n && text[p] == '\r') ++p;
            if (p < n && text[p] == '\n') ++p;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TStrings::Names(int index) const {
    AnsiString s = Get(index);
    size_t p = s.find(nameValueSeparator_);
    return p == AnsiString::npos ? AnsiString() : s.substr(0, p);
}

AnsiString TStrings::Values(const AnsiString& name) const {
    int i = IndexOfName(name);
    if (i < 0) return AnsiString();
    AnsiString s = Get(i);
    // IndexOfName returns only lines that hold the separator, so find succeeds here. On a line
    // without one, npos + 1 would wrap to 0 and return the whole line.
    return s.substr(s.find(nameValueSeparator_) + 1);
}

// An empty value removes the line, so a name with an empty value cannot be stored this way. Values
// returns an empty string for a missing name, which makes both cases read alike.
void TStrings::SetValues(const AnsiString& name, const AnsiString& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    AnsiString line = name + nameValueSeparator_ + value;
    // Put throws on a sorted TStringList, so there the old line is taken out and the new one
    // added.
    auto* list = dynamic_cast<TStringList*>(this);
    if (list && list->Sorted()) {
        // A sorted list keeps its order: the new line goes to its place.
        BeginUpdate();
        try {
            void* object = i >= 0 ? GetObject(i) : nullptr;
            if (i >= 0) {
                // Detached first, so that Delete does not free an object that is about to be added
                // again with the new line.
                PutObject(i, nullptr);
                Delete(i);
            }
            AddObject(line, object);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    // An unsorted list gets an empty line to overwrite when the name is new. For a known name, Put
    // keeps the line's place and its object.
    if (i < 0) i = Add(AnsiString());
    Put(i, line);
}

AnsiString TStrings::ValueFromIndex(int index) const {
    if (index < 0) return AnsiString();
    AnsiString s = Get(index);
    size_t p = s.find(nameValueSeparator_);
    return p == AnsiString::npos ? AnsiString() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int index, const AnsiString& value) {
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    // A negative index appends. The fresh line is empty, so Names returns an empty name and the
    // result is the separator followed by the value.
    if (index < 0) index = Add(AnsiString());
    Put(index, Names(index) + nameValueSeparator_ + value);
}

AnsiString TStrings::DelimitedTextWith(char delimiter, char quote) const {
    int count = GetCount();
    // A list of one empty line would give the same empty text as an empty list, so it is written
    // as two quotes. Longer lists need no such care: two empty lines give a lone delimiter, which
    // SetDelimitedTextWith reads back as two.
    if (count == 1 && Get(0).empty()) return AnsiString(2, quote);
    AnsiString r;
    for (int i = 0; i < count; ++i) {
        AnsiString s = Get(i);
        bool needsQuotes = false;
        for (char c : s) {
            // The cast to unsigned keeps bytes from 128 up from counting as negative and so as
            // blanks. Control characters and zero bytes also force quotes, since the reader would
            // stop at them in an unquoted piece.
            if (static_cast<unsigned char>(c) <= ' ' || c == quote || c == delimiter) {
                needsQuotes = true;
                break;
            }
        }
        if (i > 0) r += delimiter;
        r += needsQuotes ? AnsiQuotedStr(s, quote) : s;
    }
    return r;
}

void TStrings::SetDelimitedTextWith(const AnsiString& text, char delimiter, char quote) {
    // Zero is left out of the blanks and handled by the last branch of the loop below. An unquoted
    // piece stops at a zero byte, so without that branch p would stay put and the loop would not
    // end.
    auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    BeginUpdate();
    try {
        Clear();
        size_t p = 0, n = text.size();
        while (p < n && blank(text[p])) ++p;
        while (p < n) {
            AnsiString s;
            if (text[p] == quote) {
                s = AnsiExtractQuotedStr(text, p, quote);
            } else {
                size_t start = p;
                while (p < n && static_cast<unsigned char>(text[p]) > ' ' && text[p] != delimiter) ++p;
                s = text.substr(start, p - start);
            }
            Add(s);
            while (p < n && blank(text[p])) ++p;
            if (p < n && text[p] == delimiter) {
                // A delimiter that is the last character stands before one more empty item: "a,"
                // gives "a" and an empty line. The loop ends right after it and would not add that
                // line itself.
                if (p + 1 == n) Add(AnsiString());
                do ++p;
                while (p < n && blank(text[p]));
            } else if (p < n && text[p] == '\0') {
                ++p;  // a stray zero byte separates like a blank
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TStrings::DelimitedText() const { return DelimitedTextWith(delimiter_, quoteChar_); }
void TStrings::SetDelimitedText(const AnsiString& text) { SetDelimitedTextWith(text, delimiter_, quoteChar_); }
AnsiString TStrings::CommaText() const { return DelimitedTextWith(',', '"'); }
void TStrings::SetCommaText(const AnsiString& text) { SetDelimitedTextWith(text, ',', '"'); }

// --- TStringList ------------------------------------------------------------------

namespace {
// Goes through the list's own CompareStrings, so Sort and Find agree on the order, including the
// case setting.
int CompareByList(TStringList* list, int index1, int index2) {
    return list->CompareStrings(list->Get(index1), list->Get(index2));
}
}  // namespace

// The handlers are cleared before the objects are freed, so nobody is notified by a list that is
// being destroyed. Objects are freed only if a deleter is set; otherwise they stay with whoever
// made them.
TStringList::~TStringList() {
    OnChange = nullptr;
    OnChanging = nullptr;
    if (deleter_)
        for (Item& item : items_)
            if (item.object) deleter_(item.object);
}

// Error throws, so code after this call can index items_ directly.
void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= GetCount()) Error("List index out of bounds (%d)", index);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
    // The handlers hear of a batch of changes once, at its start and end.
    if (updating) Changing();
    else Changed();
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

// On a sorted list, Find supplies the place even when the text is not there yet. With dupIgnore,
// the index of the existing line is returned and the passed object is not stored.
int TStringList::AddObject(const AnsiString& s, void* object) {
    int index;
    if (!sorted_) {
        index = GetCount();
    } else if (Find(s, index)) {
        switch (duplicates_) {
            case dupIgnore: return index;
            // Error throws, so control does not run on into dupAccept.
            case dupError: Error("String list does not allow duplicates", 0);
            case dupAccept: break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

// An empty list returns at once, without calling the handlers. Otherwise the items are swapped out
// first, so a deleter that looks at the list finds it already empty.
void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    old.swap(items_);
    if (deleter_)
        for (Item& item : old)
            if (item.object) deleter_(item.object);
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    void* object = items_[static_cast<size_t>(index)].object;
    items_.erase(items_.begin() + index);
    // Freed only after the line is gone, so the list does not hold a dangling pointer while the
    // deleter runs.
    if (deleter_ && object) deleter_(object);
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    ExchangeItems(index1, index2);
    Changed();
}

// Neither checks nor notifies: Exchange checks the indexes first, and QuickSort swaps many times
// within one Changing and Changed pair.
void TStringList::ExchangeItems(int index1, int index2) {
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

// Binary search; the result is only meaningful if the list is in CompareStrings order. If the text
// is missing, index is where it belongs: for "b" in "a", "c" the loop ends with l = 1.
bool TStringList::Find(const AnsiString& s, int& index) const {
    bool found = false;
    int l = 0, h = GetCount() - 1;
    while (l <= h) {
        int i = (l + h) >> 1;
        int c = CompareStrings(items_[static_cast<size_t>(i)].text, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                // Without duplicates the first hit is the only one, and l = i ends the loop since
                // h is already i - 1. With dupAccept the search goes on to the left: for "b" in a,
                // b, b, c it hits 1, then tries 0 and ends with index 1, the first "b".
                if (duplicates_ != dupAccept) l = i;
            }
        }
    }
    index = l;
    return found;
}

int TStringList::IndexOf(const AnsiString& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

// An index equal to the count is allowed and appends. Sorted lists refuse, as a chosen place could
// break the order that Find needs.
void TStringList::InsertObject(int index, const AnsiString& s, void* object) {
    if (sorted_) Error("Operation not allowed on sorted string list", 0);
    if (index < 0 || index > GetCount()) Error("List index out of bounds (%d)", index);
    InsertItem(index, s, object);
}

// Does not check the index; AddObject and InsertObject have made sure it lies between 0 and the
// count.
void TStringList::InsertItem(int index, const AnsiString& s, void* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

AnsiString TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].text;
}

void* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].object;
}

// Changes the text in place, so the object stays attached without the detour of the base version.
// Sorted lists refuse, because the new text might belong elsewhere.
void TStringList::Put(int index, const AnsiString& s) {
    if (sorted_) Error("Operation not allowed on sorted string list", 0);
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].text = s;
    Changed();
}

// The former object is not freed, even with a deleter set. Put, Move and SetValues depend on this
// when they detach an object with nullptr. It is allowed on sorted lists, since objects do not
// affect the order.
void TStringList::PutObject(int index, void* object) {
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].object = object;
    Changed();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Sorts the range l to r, both included, which must not be empty. The left part is sorted by
// recursion and the right part by the outer loop. Equal lines may change their relative order.
void TStringList::QuickSort(int l, int r, TStringListSortCompare compare) {
    int i, j;
    do {
        i = l;
        j = r;
        int p = (l + r) >> 1;
        do {
            while (compare(this, i, p) < 0) ++i;
            while (compare(this, j, p) > 0) --j;
            if (i <= j) {
                ExchangeItems(i, j);
                // The comparison takes positions, not texts, so p must follow the pivot line when
                // a swap moves it. Otherwise the rest of the pass would compare against a
                // different line.
                if (p == i) p = j;
                else if (p == j) p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) QuickSort(l, j, compare);
        l = i;
    } while (i < r);
}

void TStringList::Sort() { CustomSort(CompareByList); }

// Does nothing on a sorted list, since a foreign order would break the binary search in Find.
void TStringList::CustomSort(TStringListSortCompare compare) {
    if (sorted_ || GetCount() < 2) return;
    Changing();
    QuickSort(0, GetCount() - 1, compare);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Must run before sorted_ is set, because CustomSort returns at once on a sorted list.
    // Switching sorting off leaves the lines as they stand.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == caseSensitive_) return;
    caseSensitive_ = caseSensitive;
    // A sorted list must follow the new order, or Find would miss.
    if (sorted_ && GetCount() > 1) {
        Changing();
        // Calls QuickSort directly, because Sort would return without doing anything while sorted_
        // is set.
        QuickSort(0, GetCount() - 1, CompareByList);
        Changed();
    }
}

// Only reserves room; the count stays the same, and a smaller value than the present capacity does
// not shrink the storage.
void TStringList::SetCapacity(int capacity) {
    if (capacity < GetCount()) Error("List capacity out of bounds (%d)", capacity);
    items_.reserve(static_cast<size_t>(capacity));
}
