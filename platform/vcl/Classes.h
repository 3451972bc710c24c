// Lists, string lists and streams of the class library.
//
// Indexes are 0-based, as in the original classes. Errors raise the
// original's exceptions and messages ("List index out of bounds (5)").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SysUtils.h"

// A change handler; the sender is the object that changed.
using TNotifyEvent = std::function<void(void* sender)>;

// ---------------------------------------------------------------------------
// TList: a list of untyped pointers.

using TListSortCompare = int (*)(void* item1, void* item2);
enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList {
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    // A derived class that reacts to deletions (Notify) clears itself in its
    // own destructor, while its Notify still runs.
    virtual ~TList();

    int Add(void* item);
    virtual void Clear();
    void Delete(int index);
    void Exchange(int index1, int index2);
    TList& Expand();
    // Removes the item without the deletion notice; answers it, or null when
    // it is not in the list.
    void* Extract(void* item);
    void* First() const;
    void* Last() const;
    int IndexOf(const void* item) const;
    void Insert(int index, void* item);
    void Move(int curIndex, int newIndex);
    // Deletes the first occurrence; answers its former index or -1.
    int Remove(void* item);
    // Deletes every null item.
    void Pack();
    // The original's quicksort (not stable: equal items may change order, the
    // same way they did there).
    void Sort(TListSortCompare compare);
    template <class Compare>
    void SortBy(Compare compare);
    void Assign(const TList& source);

    int Count() const { return static_cast<int>(items_.size()); }
    void SetCount(int count);
    int Capacity() const { return capacity_; }
    void SetCapacity(int capacity);
    void* Items(int index) const;
    void SetItems(int index, void* item);
    void* operator[](int index) const { return Items(index); }
    void* const* List() const { return items_.data(); }

protected:
    virtual void Notify(void* item, TListNotification action) {}
    [[noreturn]] static void Error(const char* message, int data);
    void Grow();
    std::vector<void*> items_;

private:
    template <class Compare>
    void QuickSort(int l, int r, Compare& compare);
    int capacity_ = 0;
};

template <class Compare>
void TList::QuickSort(int l, int r, Compare& compare) {
    int i, j;
    do {
        i = l;
        j = r;
        void* p = items_[static_cast<size_t>((l + r) >> 1)];
        do {
            while (compare(items_[static_cast<size_t>(i)], p) < 0) ++i;
            while (compare(items_[static_cast<size_t>(j)], p) > 0) --j;
            if (i <= j) {
                std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) QuickSort(l, j, compare);
        l = i;
    } while (i < r);
}

template <class Compare>
void TList::SortBy(Compare compare) {
    if (items_.size() > 1) QuickSort(0, Count() - 1, compare);
}

// A list that owns its objects: deleting, clearing or replacing an item
// frees it while OwnsObjects is set.
template <class T>
class TObjectList : public TList {
public:
    explicit TObjectList(bool ownsObjects = true) : ownsObjects_(ownsObjects) {}
    ~TObjectList() override { Clear(); }

    int Add(T* object) { return TList::Add(object); }
    void Insert(int index, T* object) { TList::Insert(index, object); }
    int IndexOf(const T* object) const { return TList::IndexOf(object); }
    int Remove(T* object) { return TList::Remove(object); }
    T* Extract(T* object) { return static_cast<T*>(TList::Extract(object)); }
    T* Items(int index) const { return static_cast<T*>(TList::Items(index)); }
    void SetItems(int index, T* object) { TList::SetItems(index, object); }
    T* operator[](int index) const { return Items(index); }
    T* First() const { return static_cast<T*>(TList::First()); }
    T* Last() const { return static_cast<T*>(TList::Last()); }
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

protected:
    void Notify(void* item, TListNotification action) override {
        if (ownsObjects_ && action == lnDeleted) delete static_cast<T*>(item);
    }

private:
    bool ownsObjects_;
};

// ---------------------------------------------------------------------------
// Streams

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Answer the number of bytes moved (may be fewer than asked).
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    // EReadError "Stream read error" / EWriteError "Stream write error" when
    // not all bytes moved.
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);
    // Copies count bytes from the source's position (count 0: the whole
    // source from its start); answers the count.
    int64_t CopyFrom(TStream& source, int64_t count);

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t size);
};

// File modes of TFileStream (the share flags are accepted and ignored).
constexpr uint16_t fmCreate = 0xFFFF;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A stream over an open file descriptor (owned).
class THandleStream : public TStream {
public:
    explicit THandleStream(int handle) : handle_(handle) {}
    ~THandleStream() override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    int Handle() const { return handle_; }

protected:
    int handle_;
};

// EFCreateError "Cannot create file "<name>". <reason>" for fmCreate,
// EFOpenError "Cannot open file "<name>". <reason>" otherwise.
class TFileStream : public THandleStream {
public:
    TFileStream(const AnsiString& fileName, uint16_t mode);
    const AnsiString& FileName() const { return fileName_; }

private:
    AnsiString fileName_;
};

class TCustomMemoryStream : public TStream {
public:
    int32_t Read(void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void* Memory() { return data_.data(); }
    const void* Memory() const { return data_.data(); }
    void SaveToStream(TStream& stream) const;
    void SaveToFile(const AnsiString& fileName) const;

protected:
    std::string data_;
    int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
    int32_t Write(const void* buffer, int32_t count) override;
    void SetSize(int64_t size) override;
    void Clear();
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const AnsiString& fileName);
};

// A stream over a text held in memory.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(const AnsiString& text = AnsiString());
    AnsiString DataString() const { return data_; }
    // Reads up to count bytes from the position.
    AnsiString ReadString(int32_t count);
    void WriteString(const AnsiString& text);
};

// ---------------------------------------------------------------------------
// TStrings and TStringList

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of texts with an object pointer each. The operations marked virtual
// are the ones the original lets a descendant replace.
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    virtual int Add(const AnsiString& s);
    virtual int AddObject(const AnsiString& s, void* object);
    virtual void AddStrings(const TStrings& strings);
    virtual void Assign(const TStrings& source);
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2);
    virtual int IndexOf(const AnsiString& s) const;
    virtual int IndexOfName(const AnsiString& name) const;
    virtual int IndexOfObject(const void* object) const;
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void InsertObject(int index, const AnsiString& s, void* object);
    virtual void Move(int curIndex, int newIndex);
    // The file and stream forms are the text (lines ended by CR LF).
    virtual void LoadFromFile(const AnsiString& fileName);
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToFile(const AnsiString& fileName) const;
    virtual void SaveToStream(TStream& stream) const;

    virtual AnsiString Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void* GetObject(int index) const { return nullptr; }
    virtual void Put(int index, const AnsiString& s);
    virtual void PutObject(int index, void* object) {}
    virtual AnsiString GetTextStr() const;
    virtual void SetTextStr(const AnsiString& text);
    virtual void SetUpdateState(bool updating) {}
    // How two texts compare here: without case (the locale's order) unless a
    // descendant says otherwise.
    virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b); }

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    bool Equals(const TStrings& other) const;

    int Count() const { return GetCount(); }
    AnsiString Strings(int index) const { return Get(index); }
    AnsiString operator[](int index) const { return Get(index); }
    void SetStrings(int index, const AnsiString& s) { Put(index, s); }
    void* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, void* object) { PutObject(index, object); }

    // name=value lines (the separator is NameValueSeparator, "=" at first).
    AnsiString Names(int index) const;
    AnsiString Values(const AnsiString& name) const;
    // An empty value deletes the line.
    void SetValues(const AnsiString& name, const AnsiString& value);
    // The text after the separator; empty for a line without one.
    AnsiString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const AnsiString& value);

    // Lines joined with CR LF (after each line); reading splits at CR, LF or
    // CR LF, and a final line break adds no empty line.
    AnsiString Text() const { return GetTextStr(); }
    void SetText(const AnsiString& text) { SetTextStr(text); }
    // Items joined with Delimiter; items with blanks, control characters,
    // quotes or delimiters are quoted with QuoteChar (quotes doubled). Reading
    // splits at delimiters and at blanks outside quotes.
    AnsiString DelimitedText() const;
    void SetDelimitedText(const AnsiString& text);
    // DelimitedText with "," and the double quote.
    AnsiString CommaText() const;
    void SetCommaText(const AnsiString& text);

    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char c) { quoteChar_ = c; }
    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }

protected:
    [[noreturn]] static void Error(const char* message, int data);
    AnsiString DelimitedTextWith(char delimiter, char quote) const;
    void SetDelimitedTextWith(const AnsiString& text, char delimiter, char quote);

private:
    char delimiter_ = ',';
    char quoteChar_ = '"';
    char nameValueSeparator_ = '=';
    int updateCount_ = 0;
};

class TStringList;
using TStringListSortCompare = int (*)(TStringList* list, int index1, int index2);
using TObjectDeleter = void (*)(void* object);

// The string list: optionally sorted (then Find is a binary search and Add
// puts each text in its place), without case by default (the locale's
// order), with a rule for duplicates when sorted.
class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, void* object) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    // Binary search of a sorted list: true when found; index is the place of
    // the text (the first of equal ones when duplicates are accepted) or
    // where it would go.
    virtual bool Find(const AnsiString& s, int& index) const;
    int IndexOf(const AnsiString& s) const override;
    void Insert(int index, const AnsiString& s) override;
    void InsertObject(int index, const AnsiString& s, void* object) override;
    virtual void Sort();
    virtual void CustomSort(TStringListSortCompare compare);

    AnsiString Get(int index) const override;
    int GetCount() const override { return static_cast<int>(items_.size()); }
    void* GetObject(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void PutObject(int index, void* object) override;
    void SetUpdateState(bool updating) override;
    int CompareStrings(const AnsiString& a, const AnsiString& b) const override;

    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void SetCapacity(int capacity);

    // With a deleter the list owns its objects: Delete, Clear, replacing an
    // object and destruction free them.
    void SetObjectDeleter(TObjectDeleter deleter) { deleter_ = deleter; }
    template <class T>
    void SetOwnsObjects() { deleter_ = [](void* p) { delete static_cast<T*>(p); }; }
    bool OwnsObjects() const { return deleter_ != nullptr; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    virtual void InsertItem(int index, const AnsiString& s, void* object);
    void ExchangeItems(int index1, int index2);

private:
    struct Item {
        AnsiString text;
        void* object = nullptr;
    };
    void QuickSort(int l, int r, TStringListSortCompare compare);
    void CheckIndex(int index) const;

    std::vector<Item> items_;
    TDuplicates duplicates_ = dupIgnore;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TObjectDeleter deleter_ = nullptr;
};
