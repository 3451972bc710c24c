// A text of the model that is nearly always short or empty (a via name, an
// arc direction, a layer letter), kept in N bytes: up to N - 1 characters in
// place, a longer text on the heap. Boards hold hundreds of thousands of
// route corners, each with a few such texts, where a string takes 32 bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

// The last byte tells the two forms apart: a value below kOnHeap is the length of a text held in
// place, and kOnHeap means that the first bytes hold a pointer to an owned std::string. There is
// no terminating zero, so read the text through View.
template <size_t N>
class TPadsShortText {
    // The upper limit keeps in-place lengths at 127 or less, so that a length can't be mistaken
    // for kOnHeap.
    static_assert(N >= sizeof(std::string*) + 1 && N <= 128, "room for a pointer and the length byte");

public:
    TPadsShortText() = default;
    TPadsShortText(std::string_view text) { Assign(text); }
    TPadsShortText(const std::string& text) { Assign(text); }
    TPadsShortText(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }
    TPadsShortText(const TPadsShortText& o) { Assign(o.View()); }
    TPadsShortText& operator=(const TPadsShortText& o) {
        if (this != &o) {
            std::string keep(o.View());
            Release();
            Assign(keep);
        }
        return *this;
    }
    TPadsShortText& operator=(std::string_view text) {
        std::string keep(text);  // text may be this one's own bytes
        Release();
        Assign(keep);
        return *this;
    }
    TPadsShortText& operator=(const std::string& text) { return *this = std::string_view(text); }
    TPadsShortText& operator=(const char* text) { return *this = (text ? std::string_view(text) : std::string_view()); }
    ~TPadsShortText() { Release(); }

    // The view points into this object or its heap string, so it ends with the next assignment or
    // with the object.
    std::string_view View() const {
        if (OnHeap()) return *Heap();
        return std::string_view(bytes_, static_cast<unsigned char>(bytes_[N - 1]));
    }
    std::string str() const { return std::string(View()); }
    operator std::string() const { return str(); }
    bool empty() const { return View().empty(); }
    size_t size() const { return View().size(); }

    friend bool operator==(const TPadsShortText& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const TPadsShortText& a, const char* b) { return a.View() == std::string_view(b); }
    friend bool operator==(const TPadsShortText& a, const std::string& b) { return a.View() == b; }
    friend bool operator==(const TPadsShortText& a, const TPadsShortText& b) { return a.View() == b.View(); }
    friend bool operator!=(const TPadsShortText& a, const char* b) { return !(a == b); }
    friend bool operator!=(const TPadsShortText& a, const std::string& b) { return !(a == b); }
    friend std::string operator+(const std::string& a, const TPadsShortText& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const TPadsShortText& b) { return a + b.str(); }
    friend std::string operator+(const TPadsShortText& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const TPadsShortText& a, const char* b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& out, const TPadsShortText& t) { return out << t.View(); }

private:
    static constexpr unsigned char kOnHeap = 0xFF;
    bool OnHeap() const { return static_cast<unsigned char>(bytes_[N - 1]) == kOnHeap; }
    std::string* Heap() const {
        std::string* p = nullptr;
        // Copied bytewise because bytes_ is a char array with no alignment promised for a pointer.
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    // Overwrites without freeing, so call it on a new object or after Release, and with text that
    // lies outside bytes_. With N = 16, 15 characters stay in place with a last byte of 15, while
    // 16 characters go to the heap.
    void Assign(std::string_view text) {
        if (text.size() < N) {
            std::memcpy(bytes_, text.data(), text.size());
            bytes_[N - 1] = static_cast<char>(text.size());
            return;
        }
        auto* p = new std::string(text);
        std::memcpy(bytes_, &p, sizeof p);
        bytes_[N - 1] = static_cast<char>(kOnHeap);
    }
    void Release() {
        if (OnHeap()) delete Heap();
        // Leaves a valid empty text. If the allocation in a following Assign throws, the
        // destructor doesn't free the old string a second time.
        bytes_[N - 1] = 0;
    }

    char bytes_[N] = {};
};
