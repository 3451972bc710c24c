// TList and the streams.
#include "Classes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Implements a list of untyped pointers and streams over file descriptors and memory. The list
// routes additions and deletions through Notify, which is how an owning descendant frees its
// objects, and keeps capacity_ as its own count beside the vector. Streams build their
// all-or-nothing transfers, copying and loading on the virtual Read, Write and Seek, so a file and
// a memory block can stand in for each other. A memory stream may be positioned outside its data,
// and its reads and writes deal with that. The limit below is 134217727 items.
constexpr int kMaxListSize = 0x7FFFFFFF / 16;
}

// --- TList -----------------------------------------------------------------------

TList::~TList() { Clear(); }

// Does not return, so code after a failed bounds check is not reached and may use the index
// freely.
void TList::Error(const char* message, int data) { throw EListError(Format(message, {data})); }

// Small lists grow by fixed steps and large ones by a quarter: from empty the capacity runs 4, 8,
// 12, 28, 44, 60, 76, 95.
void TList::Grow() {
    int delta = capacity_ > 64 ? capacity_ / 4 : (capacity_ > 8 ? 16 : 4);
    SetCapacity(capacity_ + delta);
}

int TList::Add(void* item) {
    int index = Count();
    if (index == capacity_) Grow();
    items_.push_back(item);
    if (item) Notify(item, lnAdded);
    return index;
}

void TList::Clear() {
    // The count must drop first, since SetCapacity refuses a capacity below it. Going through
    // SetCount also sends the deletion notices.
    SetCount(0);
    SetCapacity(0);
}

void TList::Delete(int index) {
    if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
    void* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    // Sent after the slot is gone, so a handler sees the list without the item. Null items give no
    // notice.
    if (item) Notify(item, lnDeleted);
}

void TList::Exchange(int index1, int index2) {
    if (index1 < 0 || index1 >= Count()) Error("List index out of bounds (%d)", index1);
    if (index2 < 0 || index2 >= Count()) Error("List index out of bounds (%d)", index2);
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

TList& TList::Expand() {
    if (Count() == capacity_) Grow();
    return *this;
}

void* TList::Extract(void* item) {
    int i = IndexOf(item);
    if (i < 0) return nullptr;
    // Emptying the slot first makes Delete skip its lnDeleted notice, on which an owning list
    // would free the object.
    items_[static_cast<size_t>(i)] = nullptr;
    Delete(i);
    Notify(item, lnExtracted);
    return item;
}

void* TList::First() const { return Items(0); }
// On an empty list this asks for index -1 and so raises the bounds error.
void* TList::Last() const { return Items(Count() - 1); }

int TList::IndexOf(const void* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return static_cast<int>(i);
    return -1;
}

void TList::Insert(int index, void* item) {
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
    if (Count() == capacity_) Grow();
    items_.insert(items_.begin() + index, item);
    if (item) Notify(item, lnAdded);
}

void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    if (newIndex < 0 || newIndex >= Count()) Error("List index out of bounds (%d)", newIndex);
    void* item = Items(curIndex);
    // Works on the vector directly, so no notices are sent and an owned object survives. newIndex
    // counts in the list after removal: moving 0 to 2 in A B C D gives B C A D.
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, item);
}

int TList::Remove(void* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

void TList::Pack() {
    // Runs from the end, so a deletion shifts only items already checked.
    for (int i = Count() - 1; i >= 0; --i)
        if (!items_[static_cast<size_t>(i)]) Delete(i);
}

void TList::Sort(TListSortCompare compare) { SortBy(compare); }

void TList::Assign(const TList& source) {
    // Without this test Clear would empty the source before it is copied.
    if (&source == this) return;
    Clear();
    SetCapacity(source.Capacity());
    for (void* p : source.items_) Add(p);
}

// Growing fills the new slots with nulls and sends no notices. Shrinking deletes from the end one
// by one, so each non-null item dropped is notified.
void TList::SetCount(int count) {
    if (count < 0 || count > kMaxListSize) Error("List count out of bounds (%d)", count);
    if (count > capacity_) SetCapacity(count);
    if (count > Count()) {
        items_.resize(static_cast<size_t>(count), nullptr);
    } else {
        for (int i = Count() - 1; i >= count; --i) Delete(i);
    }
}

void TList::SetCapacity(int capacity) {
    if (capacity < Count() || capacity > kMaxListSize) Error("List capacity out of bounds (%d)", capacity);
    // Recorded separately because reserve may give the vector more room than asked; Capacity and
    // the growth steps follow this number.
    capacity_ = capacity;
    if (capacity == 0) {
        std::vector<void*>().swap(items_);
    } else {
        items_.reserve(static_cast<size_t>(capacity));
    }
}

void* TList::Items(int index) const {
    if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
    return items_[static_cast<size_t>(index)];
}

void TList::SetItems(int index, void* item) {
    if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
    void* old = items_[static_cast<size_t>(index)];
    // Storing the same pointer again must do nothing: an owning list would otherwise free the
    // object it still holds.
    if (old == item) return;
    items_[static_cast<size_t>(index)] = item;
    if (old) Notify(old, lnDeleted);
    if (item) Notify(item, lnAdded);
}

// --- TStream ---------------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, int32_t count) {
    // A count of zero never reaches Read, so it cannot fail.
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    int64_t result = count;
    // Copies in pieces of at most 61440 bytes: 100000 bytes go as 61440 and then 38560. If the
    // source ends early ReadBuffer throws, and the pieces already written stay in the target.
    std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(count, 0xF000)));
    while (count > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size())));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return result;
}

// Finds the size by seeking to the end, then restores the position.
int64_t TStream::Size() {
    int64_t pos = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(int64_t) {}

// --- File streams ------------------------------------------------------------------

THandleStream::~THandleStream() {
    // A negative handle was never opened. This matters when the TFileStream constructor throws,
    // because this base destructor still runs.
    if (handle_ >= 0) ::close(handle_);
}

int32_t THandleStream::Read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    int32_t done = 0;
    // One read may give fewer bytes than asked, so it repeats until the count is met. An
    // interrupted call is retried; end of file or an error ends the loop with a short count, which
    // ReadBuffer turns into an exception.
    while (done < count) {
        ssize_t n = ::read(handle_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t THandleStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    int32_t done = 0;
    // Continues after a partial write from the first byte not yet taken, as Read does.
    while (done < count) {
        ssize_t n = ::write(handle_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : (origin == soCurrent ? SEEK_CUR : SEEK_END);
    // A failed lseek comes back as -1 instead of an exception.
    return static_cast<int64_t>(::lseek(handle_, static_cast<off_t>(offset), whence));
}

void THandleStream::SetSize(int64_t size) {
    int64_t pos = Position();
    if (::ftruncate(handle_, static_cast<off_t>(size)) != 0)
        throw EStreamError(AnsiString("Cannot set the stream size. ") + std::strerror(errno));
    // ftruncate leaves the file offset alone. With the position at 70 and a new size of 40, this
    // moves it to 40.
    if (pos > size) Seek(0, soEnd);
}

namespace {

int OpenFile(const AnsiString& fileName, uint16_t mode) {
    int fd;
    // Compared as a whole value before the low bits are looked at: fmCreate has both of them set
    // and would otherwise fall through to read-only.
    if (mode == fmCreate) {
        fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else {
        // The low two bits select the access, so share flags such as 0x0020 do not affect it.
        int access = (mode & 3) == fmOpenWrite ? O_WRONLY : ((mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY);
        fd = ::open(fileName.c_str(), access | O_CLOEXEC);
    }
    if (fd >= 0) {
        struct stat st {};
        // Opening a directory for reading succeeds on POSIX systems, so it is turned down here
        // rather than at the first read.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            // Set after close, which may change errno itself; the constructor builds its message
            // from this value.
            errno = EISDIR;
            return -1;
        }
    }
    return fd;
}

}  // namespace

TFileStream::TFileStream(const AnsiString& fileName, uint16_t mode)
    : THandleStream(OpenFile(fileName, mode)), fileName_(fileName) {
    if (handle_ < 0) {
        // Taken before ExpandFileName, whose own calls could overwrite errno.
        AnsiString reason = std::strerror(errno);
        AnsiString name = fileName.empty() ? fileName : ExpandFileName(fileName);
        if (mode == fmCreate) throw EFCreateError("Cannot create file \"" + name + "\". " + reason);
        throw EFOpenError("Cannot open file \"" + name + "\". " + reason);
    }
}

// --- Memory streams ----------------------------------------------------------------

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
    if (position_ < 0 || count <= 0) return 0;
    // Seek does not clamp, so the position can lie past the end; then nothing is left and the read
    // answers 0.
    int64_t left = static_cast<int64_t>(data_.size()) - position_;
    if (left <= 0) return 0;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(left, count));
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case soBeginning: position_ = offset; break;
        case soCurrent: position_ += offset; break;
        case soEnd: position_ = static_cast<int64_t>(data_.size()) + offset; break;
    }
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) const {
    // Writes the whole content whatever the current position, and leaves that position unchanged.
    if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<int32_t>(data_.size()));
}

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName) const {
    TFileStream f(fileName, fmCreate);
    SaveToStream(f);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (position_ < 0 || count < 0) return 0;
    int64_t end = position_ + count;
    // Grows only when the write passes the end, and fills a gap with zero bytes: 2 bytes written
    // at position 5 of a 3-byte stream give size 7, with bytes 3 and 4 zero.
    if (end > static_cast<int64_t>(data_.size())) data_.resize(static_cast<size_t>(end), '\0');
    if (count > 0) std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) size = 0;
    data_.resize(static_cast<size_t>(size), '\0');
    // Keeps the position from lying beyond the shortened data.
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    // Swapping with an empty string gives the memory back, which clearing the string need not do.
    std::string().swap(data_);
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    int64_t count = stream.Size();
    // Sizes the data before reading straight into it. The stream's own position is not rewound,
    // only pulled back if it lies past the new size.
    SetSize(count);
    if (count != 0) stream.ReadBuffer(data_.data(), static_cast<int32_t>(count));
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

// Fills the data without moving the position, so reading starts at the first character and a first
// write overwrites from there.
TStringStream::TStringStream(const AnsiString& text) { data_ = text; }

AnsiString TStringStream::ReadString(int32_t count) {
    if (position_ < 0 || count <= 0) return AnsiString();
    int64_t left = static_cast<int64_t>(data_.size()) - position_;
    if (left <= 0) return AnsiString();
    // Clipped to what is left: asking for 10 at position 3 of "hello" gives "lo" and moves to 5.
    int64_t n = std::min<int64_t>(left, count);
    AnsiString r = data_.substr(static_cast<size_t>(position_), static_cast<size_t>(n));
    position_ += n;
    return r;
}

// Writes at the current position, replacing what stands there and extending the text only past its
// end.
void TStringStream::WriteString(const AnsiString& text) { Write(text.data(), static_cast<int32_t>(text.size())); }
