/*
 * Loads an archive into one buffer and turns nested parentheses into nested nodes in a single
 * forward scan. LoadFromFile has to come before Parse, since it fills Data and sets Position back
 * to the start. Parse keeps the open records on a stack whose bottom is the caller's root, and
 * leaves each run of text to ReadValue, which knows about quotes. Trouble found on the way goes to
 * Messages, which only loading clears.
 */
#include "CsReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sys/stat.h>

#include "SysUtils.h"

bool TCsReader::LoadFromFile(const AnsiString& fileName) {
    Messages.clear();
    Data.clear();
    Position = 1;
    struct stat st {};
    // Only a regular file will do, because the buffer is sized from st_size, which gives no
    // content length for a folder or a pipe.
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Messages.push_back("The file \"" + fileName + "\" does not exist or is not a file.");
        return false;
    }
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) {
        Messages.push_back("The file \"" + fileName + "\" cannot be opened for reading.");
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    try {
        Data.resize(size);
    } catch (const std::exception&) {
        std::fclose(f);
        Messages.push_back("The file \"" + fileName + "\" is too large to be read into memory.");
        return false;
    }
    const size_t got = size ? std::fread(Data.data(), 1, size, f) : 0;
    std::fclose(f);
    if (got != size) {
        // Cut to the bytes that arrived, so a Parse after this false result works on file content
        // and not on zero filling.
        Data.resize(got);
        Messages.push_back("Only " + IntToStr(static_cast<int64_t>(got)) + " of " +
                           IntToStr(static_cast<int64_t>(size)) + " bytes of \"" + fileName + "\" could be read.");
        return false;
    }
    return true;
}

int TCsReader::LineOf(size_t offset) const {
    offset = std::min(offset, Data.size());
    return 1 + static_cast<int>(std::count(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// From `from`, consumes characters up to the next parenthesis outside a quoted
// stretch (left unread) or the end; answers where it stopped.
size_t TCsReader::ReadValue(size_t from) {
    const char* d = Data.data();
    const size_t n = Data.size();
    size_t i = from;
    while (i < n) {
        const char c = d[i];
        // Reached only outside quotes: in "a(b" c) with its quotes, the scan passes the first
        // parenthesis and stops at the last.
        if (c == '(' || c == ')') break;
        if (c != '"') {
            ++i;
            continue;
        }
        const size_t quote = i++;
        bool closed = false;
        while (i < n) {
            if (d[i] == '\\') {
                // One backslash escapes the next character; a doubled
                // backslash escapes itself, so a quote after it ends the text.
                i += 2;
            } else if (d[i++] == '"') {
                closed = true;
                break;
            }
        }
        // A backslash as the last byte makes the escape step overshoot; the caller computes a
        // length from the result, so it must not exceed n.
        if (i > n) i = n;
        if (!closed && !unclosedQuoteSeen_) {
            unclosedQuoteSeen_ = true;
            Messages.push_back("A quoted text opened on line " + IntToStr(LineOf(quote)) +
                               " is not closed: the rest of the file was read as part of it.");
        }
    }
    return i;
}

// For "(A 1 (B 2) x)" root gets a child with the text "A 1 ", and that child gets one with the
// text "B 2" and then one with only the Value "x".
void TCsReader::Parse(TNode& root) {
    unclosedQuoteSeen_ = false;
    const char* d = Data.data();
    const size_t n = Data.size();
    if (const void* nul = n ? std::memchr(d, 0, n) : nullptr) {
        const size_t at = static_cast<size_t>(static_cast<const char*>(nul) - d);
        Messages.push_back("The file holds binary data (a zero byte at offset " + IntToStr(static_cast<int64_t>(at)) +
                           "): it is not a text archive.");
    }
    TStack stack;
    stack.Push(&root);
    bool surplusSeen = false;
    size_t i = static_cast<size_t>(std::max<int64_t>(Position, 1) - 1);
    while (i < n) {
        const char c = d[i];
        if (IsArchiveBlank(c)) {
            ++i;
        } else if (c == '(') {
            ++i;
            TNode* top = stack.Top();
            if (!top) continue;
            const size_t end = ReadValue(i);
            TNode* node = top->AddChild();
            node->SetText(std::string_view(d + i, end - i));
            stack.Push(node);
            i = end;
        } else if (c == ')') {
            // A count of 1 means that only root is left, so this parenthesis pops root itself;
            // with no top, the other branches add nothing more.
            if (stack.Count() == 1 && !surplusSeen) {
                surplusSeen = true;
                Messages.push_back("The closing parenthesis on line " + IntToStr(LineOf(i)) +
                                   " has no open record: the rest of the file was ignored.");
            }
            stack.Pop();
            ++i;
        } else {
            TNode* top = stack.Top();
            if (!top) {
                ++i;
                continue;
            }
            const size_t end = ReadValue(i);
            TNode* node = top->AddChild();
            node->Value.assign(d + i, end - i);
            i = end;
        }
    }
    // One past the last byte, so another Parse without a new load adds no nodes.
    Position = static_cast<int64_t>(n) + 1;
    // Root is on the stack too, hence the minus one in the message: root, A and B left over are
    // reported as 2 open records.
    if (stack.Count() > 1) {
        const TNode* last = stack.Top();
        Messages.push_back("The file ends inside " + IntToStr(static_cast<int64_t>(stack.Count() - 1)) +
                           " open records (the innermost is \"" + last->Name +
                           "\"): it is truncated or its parentheses do not balance. The records read so far are kept.");
    }
}
