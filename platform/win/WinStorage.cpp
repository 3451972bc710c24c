/*
 * Reads and writes compound files through libgsf as a tree of nodes held in memory. StgOpenStorage
 * and StgCreateDocfile build a File with its root Node; StorageObj and StreamObj are handles onto
 * nodes and share the File with its dirty and reverted marks. Elements of an opened file are
 * listed and loaded on demand, and edits change the nodes alone. File::WriteOut replaces the disk
 * file as a whole, from the root's Commit or, when changes are pending, from the root's release.
 * Changes made after that release are not written, so the root has to go last.
 */
#include "WinStorage.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// A stream may not grow past what the container's 32-bit sizes can hold.
constexpr uint64_t kMaxStreamSize = 0x7FFFFFFF;
constexpr size_t kMaxNameLength = 31;  // UTF-16 units, terminator not counted
constexpr size_t kChunk = 64 * 1024;

void InitGsf() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged file is answered with a result code; the reader's own
        // complaints about it would only clutter the output.
        g_log_set_handler("libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK),
                          [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

// Upper-cases a to z and the Latin-1 letters, which lie 0x20 above their capitals: 0xE9 becomes
// 0xC9. The division sign 0xF7 has no capital and stays; 0xFF has its capital outside Latin-1, at
// 0x178. Other characters compare as they are, so names in other scripts are case-sensitive.
char16_t FoldName(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    return c;
}

bool SameName(const WideString& a, const WideString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldName(a[i]) != FoldName(b[i])) return false;
    return true;
}

bool ValidName(const WideString& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!') return false;
    return true;
}

// Codes without an entry, 0 among them, give the fallback chosen by the caller.
HRESULT ErrnoToResult(int code, HRESULT otherwise) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
        return STG_E_ACCESSDENIED;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return STG_E_MEDIUMFULL;
    case EMFILE:
    case ENFILE:
        return STG_E_TOOMANYOPENFILES;
    case ENOMEM:
        return STG_E_INSUFFICIENTMEMORY;
    default:
        return otherwise;
    }
}

// Takes the error's code for an errno value. The code 0 that WriteOut and AbortSink set themselves
// therefore gives the fallback, as does a missing error object.
HRESULT GErrorToResult(const GError* err, HRESULT otherwise) {
    if (!err) return otherwise;
    return ErrnoToResult(err->code, otherwise);
}

struct Node;
using NodePtr = std::shared_ptr<Node>;

// One element of the tree. Elements read from a file keep their source
// until their content (a stream) or their children (a storage) are needed.
struct Node {
    WideString name;
    bool storage = false;
    uint64_t seq = 0;  // creation order: the order elements are written in

    std::vector<uint8_t> data;
    uint64_t readable = 0;  // bytes of data that could be read from the file
    bool broken = false;    // the file ended or was damaged after `readable`
    // True for a new element, whose content is complete from the start; List clears it for a
    // stream read from a file, and listed in the same way for a storage.
    bool loaded = true;

    std::vector<NodePtr> children;
    bool listed = true;

    // Owns one reference. Load drops it once a stream's bytes are read, while a storage keeps it
    // until the node dies.
    GsfInput* source = nullptr;

    ~Node() {
        if (source) g_object_unref(source);
    }
    Node() = default;
    // A copy would release the same source twice.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

struct File {
    std::string path;
    bool writable = false;
    bool dirty = false;
    bool reverted = false;
    uint64_t nextSeq = 1;
    uint64_t fileSize = 0;
    NodePtr root;
    GsfInput* input = nullptr;
    GsfOutput* sink = nullptr;  // opened at creation so that a bad path fails at once

    // Order matters: the sink is closed with an error first so that a half-made file is dropped,
    // then the nodes release their sources before the input they were opened from.
    ~File() {
        AbortSink();
        root.reset();
        if (input) g_object_unref(input);
    }

    // Setting an error before the close makes libgsf discard its output instead of moving it onto
    // the target name. Does nothing without a sink, so it may be called repeatedly.
    void AbortSink() {
        if (!sink) return;
        if (!gsf_output_is_closed(sink)) {
            gsf_output_set_error(sink, 0, "abandoned");
            gsf_output_close(sink);
        }
        g_object_unref(sink);
        sink = nullptr;
    }

    // The number is taken here and not reused, so an element's seq is higher than that of the
    // storage holding it; WriteOut depends on this. The root gets 1, the next node 2.
    NodePtr NewNode(const WideString& name, bool storage) {
        auto n = std::make_shared<Node>();
        n->name = name;
        n->storage = storage;
        n->seq = nextSeq++;
        return n;
    }

    // Lists the children of a storage read from the file.
    void List(Node& dir) {
        if (dir.listed) return;
        dir.listed = true;
        if (!dir.source || !GSF_IS_INFILE(dir.source)) return;
        GsfInfile* infile = GSF_INFILE(dir.source);
        int count = gsf_infile_num_children(infile);
        for (int i = 0; i < count; ++i) {
            const char* utf8 = gsf_infile_name_by_index(infile, i);
            if (!utf8) continue;
            GsfInput* child = gsf_infile_child_by_index(infile, i);
            // libgsf may present a stream as an infile too, with a negative child count, so the
            // type check alone does not tell a storage from a stream. A child that could not be
            // opened is kept as a stream without a source; Open answers STG_E_DOCFILECORRUPT for
            // it while it is unloaded.
            bool isDir = child && GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
            NodePtr n = NewNode(Utf8ToWide(utf8), isDir);
            n->source = child;
            if (isDir) {
                n->listed = false;
            } else {
                n->loaded = false;
            }
            dir.children.push_back(std::move(n));
        }
    }

    // Reads a stream's content; whatever could be read before a damaged part
    // is kept, and reads past it fail.
    void Load(Node& s) {
        if (s.loaded) return;
        s.loaded = true;
        if (!s.source) {
            s.broken = true;
            return;
        }
        gsf_off_t size = gsf_input_size(s.source);
        // A damaged directory can give any size. One above the limit, or larger than the whole
        // file, is refused before memory is reserved for it.
        if (size < 0 || static_cast<uint64_t>(size) > kMaxStreamSize ||
            (fileSize && static_cast<uint64_t>(size) > fileSize)) {
            s.broken = true;
            return;
        }
        try {
            s.data.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            s.data.clear();
            s.broken = true;
            return;
        }
        // done counts the bytes read so far. For 70000 bytes the first step takes 65536 and the
        // second 4464; if the second fails, it is repeated in pieces of up to 512, and if the
        // third piece fails too, done ends at 65536 + 1024 = 66560. data keeps its full size of
        // 70000, and readable marks where the good part ends.
        size_t done = 0;
        const size_t total = s.data.size();
        while (done < total) {
            size_t n = std::min(kChunk, total - done);
            if (!gsf_input_read(s.source, n, s.data.data() + done)) {
                // Retry in small pieces to keep as much as the file still holds.
                while (done < total) {
                    size_t m = std::min<size_t>(512, total - done);
                    if (!gsf_input_read(s.source, m, s.data.data() + done)) break;
                    done += m;
                }
                s.broken = done < total;
                break;
            }
            done += n;
        }
        s.readable = done;
        g_object_unref(s.source);
        s.source = nullptr;
    }

    // Pulls the entire tree into memory, listing a storage before descending into it. WriteOut
    // calls it first because the sources read from the very file that is about to be replaced.
    void LoadAll(Node& n) {
        if (n.storage) {
            List(n);
            for (auto& c : n.children) LoadAll(*c);
        } else {
            Load(n);
        }
    }

    HRESULT WriteOut();
};

struct Written {
    Node* node;
    Node* parent;
};

void Collect(Node& dir, std::vector<Written>& out) {
    for (auto& c : dir.children) {
        out.push_back({c.get(), &dir});
        if (c->storage) Collect(*c, out);
    }
}

// Writes the whole tree as a new container and lets the closing of the sink put it in place. dirty
// is cleared on success only, so after a failure a later Commit, or the root's release, writes
// again.
HRESULT File::WriteOut() {
    LoadAll(*root);
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // The finished file could not be moved onto a folder.
        AbortSink();
        return STG_E_ACCESSDENIED;
    }
    GError* err = nullptr;
    // A created file still has the sink from StgCreateDocfile for its first write; an opened file,
    // or a second write, needs a new one.
    if (!sink) {
        sink = gsf_output_stdio_new(path.c_str(), &err);
        if (!sink) {
            HRESULT hr = GErrorToResult(err, STG_E_CANTSAVE);
            if (err) g_error_free(err);
            return hr;
        }
    }
    GsfOutfile* out = gsf_outfile_msole_new(sink);
    if (!out) {
        AbortSink();
        return STG_E_CANTSAVE;
    }

    std::vector<Written> order;
    Collect(*root, order);
    // By creation number a storage comes before its contents, so dirs already has the parent of
    // each entry. With storage A = 2, stream b = 3 and stream A/x = 4 the order is A, b, x, while
    // Collect gave A, x, b.
    std::sort(order.begin(), order.end(), [](const Written& a, const Written& b) { return a.node->seq < b.node->seq; });

    HRESULT hr = S_OK;
    std::unordered_map<Node*, GsfOutfile*> dirs;
    std::vector<GsfOutfile*> dirOrder;
    dirs[root.get()] = out;
    for (const Written& w : order) {
        GsfOutfile* parent = dirs[w.parent];
        if (!parent) { hr = STG_E_CANTSAVE; break; }
        std::string name = WideToUtf8(w.node->name);
        GsfOutput* child = gsf_outfile_new_child(parent, name.c_str(), w.node->storage ? TRUE : FALSE);
        if (!child) { hr = STG_E_CANTSAVE; break; }
        if (w.node->storage) {
            dirs[w.node] = GSF_OUTFILE(child);
            dirOrder.push_back(GSF_OUTFILE(child));
            continue;
        }
        const auto& data = w.node->data;
        bool ok = true;
        for (size_t done = 0; ok && done < data.size();) {
            size_t n = std::min(kChunk, data.size() - done);
            ok = gsf_output_write(child, n, data.data() + done);
            done += n;
        }
        if (!gsf_output_close(child)) ok = false;
        g_object_unref(child);
        if (!ok) { hr = STG_E_WRITEFAULT; break; }
    }
    // Must come before the closes below, which would otherwise finish the file and move it onto
    // its name.
    if (FAILED(hr)) gsf_output_set_error(sink, 0, "write failed");
    // Backwards, so that a nested storage is closed before the one that holds it. The first error
    // is kept.
    for (auto it = dirOrder.rbegin(); it != dirOrder.rend(); ++it) {
        if (!gsf_output_close(GSF_OUTPUT(*it)) && SUCCEEDED(hr)) hr = STG_E_WRITEFAULT;
        g_object_unref(*it);
    }
    if (FAILED(hr) && !gsf_output_error(sink)) gsf_output_set_error(sink, 0, "write failed");
    // Closing the root writes the directory and closes the sink, which moves
    // the finished file onto its name (or drops it after an error).
    bool closed = gsf_output_close(GSF_OUTPUT(out));
    g_object_unref(out);
    if (!gsf_output_is_closed(sink)) closed = gsf_output_close(sink) && closed;
    if (SUCCEEDED(hr)) {
        const GError* e = gsf_output_error(sink);
        if (!closed || e) hr = GErrorToResult(e, STG_E_WRITEFAULT);
    }
    g_object_unref(sink);
    sink = nullptr;
    if (SUCCEEDED(hr)) dirty = false;
    return hr;
}

// The low two bits hold the access: 0 read, 1 write, 2 both.
bool Writable(DWORD mode) { return (mode & 3) != 0; }

// A handle with its own position on a shared node: two streams opened on one element see each
// other's data at once. The object keeps its node alive after DestroyElement, but what is written
// to it then no longer reaches the file.
class StreamObj final : public IStream, public ComRefCount {
public:
    StreamObj(std::shared_ptr<File> file, NodePtr node, DWORD mode)
        : file_(std::move(file)), node_(std::move(node)), mode_(mode) {}
    QUORIN_IUNKNOWN_IMPL(IStream)

    HRESULT Read(void* buffer, ULONG count, ULONG* bytesRead) override {
        if (bytesRead) *bytesRead = 0;
        if (file_->reverted) return STG_E_REVERTED;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        file_->Load(*node_);
        uint64_t size = node_->data.size();
        // Only a damaged stream can have a limit below its size. With size 70000, readable 66560
        // and position 66000, a read of 1000 copies 560 bytes, moves to 66560 and answers
        // STG_E_READFAULT; the caller gets the good bytes and the error together.
        uint64_t limit = node_->broken ? node_->readable : size;
        uint64_t n = pos_ >= size ? 0 : std::min<uint64_t>(count, size - pos_);
        HRESULT hr = S_OK;
        if (pos_ + n > limit) {
            n = pos_ >= limit ? 0 : limit - pos_;
            hr = STG_E_READFAULT;
        }
        if (n) std::memcpy(buffer, node_->data.data() + pos_, n);
        pos_ += n;
        if (bytesRead) *bytesRead = static_cast<ULONG>(n);
        return hr;
    }

    HRESULT Write(const void* buffer, ULONG count, ULONG* bytesWritten) override {
        if (bytesWritten) *bytesWritten = 0;
        if (file_->reverted) return STG_E_REVERTED;
        if (!Writable(mode_)) return STG_E_ACCESSDENIED;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        if (pos_ + count > kMaxStreamSize) return STG_E_MEDIUMFULL;
        file_->Load(*node_);
        auto& data = node_->data;
        try {
            // Growing fills with zeros any gap left by a Seek past the end: 10 bytes, position 20
            // and 5 new bytes give size 25 with bytes 10 to 19 zero.
            if (pos_ + count > data.size()) data.resize(pos_ + count);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        if (count) std::memcpy(data.data() + pos_, buffer, count);
        pos_ += count;
        node_->readable = data.size();
        file_->dirty = true;
        if (bytesWritten) *bytesWritten = count;
        return S_OK;
    }

    HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) override {
        if (file_->reverted) return STG_E_REVERTED;
        file_->Load(*node_);
        int64_t base;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<int64_t>(pos_); break;
        case STREAM_SEEK_END: base = static_cast<int64_t>(node_->data.size()); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        int64_t target = base + move;
        // A position past the end is allowed, and seeking there does not grow the stream; a
        // refused move keeps the old position.
        if (target < 0) return STG_E_INVALIDFUNCTION;
        pos_ = static_cast<uint64_t>(target);
        if (newPosition) *newPosition = pos_;
        return S_OK;
    }

    HRESULT SetSize(uint64_t size) override {
        if (file_->reverted) return STG_E_REVERTED;
        if (!Writable(mode_)) return STG_E_ACCESSDENIED;
        if (size > kMaxStreamSize) return STG_E_MEDIUMFULL;
        file_->Load(*node_);
        try {
            node_->data.resize(size);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        node_->readable = size;
        file_->dirty = true;
        return S_OK;
    }

    HRESULT Commit(DWORD) override { return file_->reverted ? STG_E_REVERTED : S_OK; }

    HRESULT Stat(STATSTG* stat, DWORD flags) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        file_->Load(*node_);
        stat->pwcsName = (flags & STATFLAG_NONAME) ? WideString() : node_->name;
        stat->type = STGTY_STREAM;
        stat->cbSize = node_->data.size();
        stat->grfMode = mode_;
        return S_OK;
    }

private:
    std::shared_ptr<File> file_;
    NodePtr node_;
    DWORD mode_;
    uint64_t pos_ = 0;
};

// Walks over a snapshot taken by EnumElements, so elements created or destroyed meanwhile do not
// show.
class EnumObj final : public IEnumSTATSTG, public ComRefCount {
public:
    explicit EnumObj(std::vector<STATSTG> items) : items_(std::move(items)) {}
    QUORIN_IUNKNOWN_IMPL(IEnumSTATSTG)

    HRESULT Next(ULONG count, STATSTG* items, ULONG* fetched) override {
        if (!items && count) return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        while (n < count && at_ < items_.size()) items[n++] = items_[at_++];
        if (fetched) *fetched = n;
        // S_FALSE tells the caller that the list ran out: with 5 items, two calls of Next(3) give
        // 3 with S_OK and then 2 with S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        size_t left = items_.size() - at_;
        at_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        at_ = 0;
        return S_OK;
    }

private:
    std::vector<STATSTG> items_;
    size_t at_ = 0;
};

// A handle on one storage node. root_ marks the single object made by StgOpenStorage or
// StgCreateDocfile; Commit, Revert and the destructor act on the file through that one only, and
// on a sub-storage Commit answers S_OK without writing.
class StorageObj final : public IStorage, public ComRefCount {
public:
    StorageObj(std::shared_ptr<File> file, NodePtr node, DWORD mode, bool root)
        : file_(std::move(file)), node_(std::move(node)), mode_(mode), root_(root) {}
    ~StorageObj() override {
        // Releasing the root of a file being written closes the file, as in
        // direct mode; a caller that wants to know the outcome commits first.
        if (root_ && file_->writable && !file_->reverted && file_->dirty) file_->WriteOut();
    }
    QUORIN_IUNKNOWN_IMPL(IStorage)

    HRESULT CreateStream(const WideChar* name, DWORD mode, DWORD, DWORD, IStream** stream) override {
        if (!stream) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        NodePtr n;
        HRESULT hr = Create(name, mode, false, n);
        if (FAILED(hr)) return hr;
        ComOut<IStream>(stream, new StreamObj(file_, n, mode));
        return S_OK;
    }

    HRESULT OpenStream(const WideChar* name, void* reserved1, DWORD mode, DWORD, IStream** stream) override {
        if (!stream) return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        if (reserved1) return STG_E_INVALIDPARAMETER;
        NodePtr n;
        HRESULT hr = Open(name, mode, false, n);
        if (FAILED(hr)) return hr;
        ComOut<IStream>(stream, new StreamObj(file_, n, mode));
        return S_OK;
    }

    HRESULT CreateStorage(const WideChar* name, DWORD mode, DWORD, DWORD, IStorage** storage) override {
        if (!storage) return STG_E_INVALIDPOINTER;
        *storage = nullptr;
        NodePtr n;
        HRESULT hr = Create(name, mode, true, n);
        if (FAILED(hr)) return hr;
        ComOut<IStorage>(storage, new StorageObj(file_, n, mode, false));
        return S_OK;
    }

    HRESULT OpenStorage(const WideChar* name, IStorage* priority, DWORD mode, void* exclude, DWORD,
                        IStorage** storage) override {
        if (!storage) return STG_E_INVALIDPOINTER;
        *storage = nullptr;
        if (priority || exclude) return STG_E_INVALIDPARAMETER;
        NodePtr n;
        HRESULT hr = Open(name, mode, true, n);
        if (FAILED(hr)) return hr;
        ComOut<IStorage>(storage, new StorageObj(file_, n, mode, false));
        return S_OK;
    }

    HRESULT Commit(DWORD) override {
        if (file_->reverted) return STG_E_REVERTED;
        if (!root_ || !file_->writable) return S_OK;
        if (!file_->dirty) return S_OK;
        return file_->WriteOut();
    }

    HRESULT Revert() override {
        if (file_->reverted) return STG_E_REVERTED;
        if (!root_ || !file_->writable) return S_OK;
        // The mark is shared, so sub-storages and streams of this file refuse reads, writes and
        // changes from now on, and the destructor writes nothing. The file on disk stays as the
        // last write left it.
        file_->reverted = true;
        file_->AbortSink();
        return S_OK;
    }

    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** items) override {
        if (!items) return STG_E_INVALIDPOINTER;
        *items = nullptr;
        if (file_->reverted) return STG_E_REVERTED;
        file_->List(*node_);
        // In the container's own order: shorter names first, then by name.
        std::vector<NodePtr> kids = node_->children;
        // Sorts a copy, leaving the node's own list alone. Zoo (3) comes before Data (4), and
        // names of equal length compare by folded characters.
        std::stable_sort(kids.begin(), kids.end(), [](const NodePtr& a, const NodePtr& b) {
            if (a->name.size() != b->name.size()) return a->name.size() < b->name.size();
            for (size_t i = 0; i < a->name.size(); ++i) {
                char16_t x = FoldName(a->name[i]), y = FoldName(b->name[i]);
                if (x != y) return x < y;
            }
            return false;
        });
        std::vector<STATSTG> list;
        for (auto& c : kids) {
            STATSTG s;
            s.pwcsName = c->name;
            s.type = c->storage ? STGTY_STORAGE : STGTY_STREAM;
            if (!c->storage) {
                // The size comes from the loaded data, so listing a storage reads its streams in
                // full.
                file_->Load(*c);
                s.cbSize = c->data.size();
            }
            list.push_back(std::move(s));
        }
        ComOut<IEnumSTATSTG>(items, new EnumObj(std::move(list)));
        return S_OK;
    }

    HRESULT DestroyElement(const WideChar* name) override {
        if (file_->reverted) return STG_E_REVERTED;
        if (!name) return STG_E_INVALIDPOINTER;
        if (!Writable(mode_)) return STG_E_ACCESSDENIED;
        file_->List(*node_);
        auto& kids = node_->children;
        WideString w(name);
        auto it = std::find_if(kids.begin(), kids.end(), [&](const NodePtr& c) { return SameName(c->name, w); });
        if (it == kids.end()) return STG_E_FILENOTFOUND;
        kids.erase(it);
        file_->dirty = true;
        return S_OK;
    }

    HRESULT Stat(STATSTG* stat, DWORD flags) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        stat->pwcsName = (flags & STATFLAG_NONAME) ? WideString() : node_->name;
        stat->type = STGTY_STORAGE;
        stat->cbSize = 0;
        stat->grfMode = mode_;
        return S_OK;
    }

private:
    HRESULT Check(const WideChar* name, DWORD mode, WideString& w) {
        if (file_->reverted) return STG_E_REVERTED;
        if (!name) return STG_E_INVALIDPOINTER;
        // Elements inside a file are always opened for one user at a time.
        if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE) return STG_E_INVALIDFLAG;
        if ((mode & 3) == 3) return STG_E_INVALIDFLAG;
        if (Writable(mode) && !Writable(mode_)) return STG_E_ACCESSDENIED;
        w = name;
        if (!ValidName(w)) return STG_E_INVALIDNAME;
        return S_OK;
    }

    HRESULT Create(const WideChar* name, DWORD mode, bool storage, NodePtr& out) {
        WideString w;
        HRESULT hr = Check(name, mode, w);
        if (FAILED(hr)) return hr;
        if (!Writable(mode)) return STG_E_INVALIDFLAG;
        // The children must be listed first, or a name already in the file would be missed and end
        // up there twice.
        file_->List(*node_);
        auto& kids = node_->children;
        auto it = std::find_if(kids.begin(), kids.end(), [&](const NodePtr& c) { return SameName(c->name, w); });
        if (it != kids.end()) {
            if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
            // With STGM_CREATE the old element goes whatever its kind, a storage with all its
            // contents. Handles still open on it keep the detached node.
            kids.erase(it);
        }
        try {
            out = file_->NewNode(w, storage);
            kids.push_back(out);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        file_->dirty = true;
        return S_OK;
    }

    HRESULT Open(const WideChar* name, DWORD mode, bool storage, NodePtr& out) {
        WideString w;
        HRESULT hr = Check(name, mode, w);
        if (FAILED(hr)) return hr;
        file_->List(*node_);
        for (auto& c : node_->children) {
            // A name that exists as the other kind counts as missing, so OpenStream on a storage
            // answers STG_E_FILENOTFOUND.
            if (c->storage != storage || !SameName(c->name, w)) continue;
            if (!storage && !c->loaded && !c->source) return STG_E_DOCFILECORRUPT;
            out = c;
            return S_OK;
        }
        return STG_E_FILENOTFOUND;
    }

    std::shared_ptr<File> file_;
    NodePtr node_;
    DWORD mode_;
    bool root_;
};

// Unlike in ErrnoToResult, a missing entry is STG_E_FILENOTFOUND here, since the path is meant to
// name an existing file.
HRESULT PathStatus(const std::string& path, struct stat& st) {
    if (::stat(path.c_str(), &st) == 0) return S_OK;
    switch (errno) {
    case ENOENT: return STG_E_FILENOTFOUND;
    case ENOTDIR: return STG_E_PATHNOTFOUND;
    default: return ErrnoToResult(errno, STG_E_ACCESSDENIED);
    }
}

// False for a file under 8 bytes and also for one that cannot be opened, which StgOpenStorage
// tells apart with access.
bool HasSignature(const std::string& path) {
    static const unsigned char kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char head[8] = {};
    size_t n = std::fread(head, 1, 8, f);
    std::fclose(f);
    return n == 8 && std::memcmp(head, kSig, 8) == 0;
}

}  // namespace

// Opens the container for reading only; the sink of a writable file is made by the first WriteOut,
// so the file on disk is untouched until then. Early returns need no clean-up of their own, as
// File's destructor releases what it holds.
HRESULT StgOpenStorage(const WideChar* path, IStorage* priority, DWORD mode, void* exclude, DWORD,
                       IStorage** storage) {
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (!path) return STG_E_INVALIDNAME;
    if (priority || exclude) return STG_E_INVALIDPARAMETER;
    if ((mode & 3) == 3) return STG_E_INVALIDFLAG;
    try {
        InitGsf();
        auto file = std::make_shared<File>();
        file->path = WideToAnsiString(path);
        if (file->path.empty()) return STG_E_INVALIDNAME;
        struct stat st{};
        HRESULT hr = PathStatus(file->path, st);
        if (FAILED(hr)) return hr;
        if (S_ISDIR(st.st_mode)) return STG_E_ACCESSDENIED;
        // The platform answers a file that is not a compound file this way.
        if (!HasSignature(file->path)) {
            if (::access(file->path.c_str(), R_OK) != 0) return ErrnoToResult(errno, STG_E_ACCESSDENIED);
            return STG_E_FILEALREADYEXISTS;
        }
        file->fileSize = static_cast<uint64_t>(st.st_size);
        GError* err = nullptr;
        file->input = gsf_input_stdio_new(file->path.c_str(), &err);
        if (!file->input) {
            hr = GErrorToResult(err, STG_E_ACCESSDENIED);
            if (err) g_error_free(err);
            return hr;
        }
        GsfInfile* infile = gsf_infile_msole_new(file->input, &err);
        if (!infile) {
            if (err) g_error_free(err);
            return STG_E_DOCFILECORRUPT;
        }
        file->writable = Writable(mode);
        file->root = file->NewNode(path, true);
        file->root->source = GSF_INPUT(infile);
        file->root->listed = false;
        ComOut<IStorage>(storage, new StorageObj(file, file->root, mode, true));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

HRESULT StgCreateDocfile(const WideChar* path, DWORD mode, DWORD, IStorage** storage) {
    if (!storage) return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (!path) return STG_E_INVALIDNAME;
    if (!Writable(mode) || (mode & 3) == 3) return STG_E_INVALIDFLAG;
    try {
        InitGsf();
        auto file = std::make_shared<File>();
        file->path = WideToAnsiString(path);
        if (file->path.empty()) return STG_E_INVALIDNAME;
        struct stat st{};
        if (::stat(file->path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return STG_E_ACCESSDENIED;
            // Without STGM_CREATE an existing file is an error; with it, the old file stays in
            // place until the finished one replaces it.
            if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        }
        GError* err = nullptr;
        file->sink = gsf_output_stdio_new(file->path.c_str(), &err);
        if (!file->sink) {
            HRESULT hr = GErrorToResult(err, STG_E_ACCESSDENIED);
            if (err) g_error_free(err);
            return hr;
        }
        file->writable = true;
        // Dirty from the start, so a file released without a single element is still written, as
        // an empty container.
        file->dirty = true;
        file->root = file->NewNode(path, true);
        ComOut<IStorage>(storage, new StorageObj(file, file->root, mode, true));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}
