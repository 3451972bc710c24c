// The one table of document kinds: default extension, other extensions and
// the server that creates documents of the kind. Stand-in servers add to it.
#pragma once

#include <vector>

#include "HostApi.h"

namespace host {

class DocumentKindTable {
public:
    DocumentKindTable();  // the host's own kinds, served by nobody yet

    void Register(const DocumentKind& kind);
    void Serve(const WideString& server, const WideString& kind);
    const DocumentKind* Find(const WideString& kind) const;
    // The kind whose default or other extension the file name carries; nullptr when none.
    const DocumentKind* FindForFile(const WideString& fileName) const;
    const std::vector<DocumentKind>& All() const { return kinds_; }

private:
    DocumentKind* FindMutable(const WideString& kind);
    std::vector<DocumentKind> kinds_;
};

}  // namespace host
