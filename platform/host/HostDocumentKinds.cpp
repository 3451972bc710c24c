/*
 * Finds a document kind by name or by a file's extension, in a list searched from the front. The
 * constructor fills in the host's kinds; Register and Serve change an entry of the same name,
 * ignoring case, or append one. Appending can move the list's storage, so pointers from the find
 * methods must not be kept across those calls.
 */
#include "HostDocumentKinds.h"

#include "HostText.h"

namespace host {

DocumentKindTable::DocumentKindTable() {
    // The kinds the plug-ins ask for by name.
    static const struct {
        const char16_t* kind;
        const char16_t* extension;
        const char16_t* server = u"";
    } kHostKinds[] = {
        {u"PCB", u"PcbDoc"},
        {u"PCBLIB", u"PcbLib"},
        {u"SCH", u"SchDoc"},
        {u"SCHLIB", u"SchLib"},
        {u"PCBPROJECT", u"PrjPcb"},
        {u"INTEGRATEDLIBRARY", u"LibPkg"},
        {u"DATABASELIB", u"DbLib"},
        {u"OUTPUTJOB", u"OutJob"},
        // A project group is a text of its projects' paths: the text editor
        // (which comes with the workspace) opens it.
        {u"ProjectGroup", u"PrjGrp", u"TextEdit"},
        {u"TEXT", u"txt"},
    };
    for (const auto& k : kHostKinds) kinds_.push_back(DocumentKind{k.kind, k.extension, {}, k.server});
}

DocumentKind* DocumentKindTable::FindMutable(const WideString& kind) {
    for (auto& k : kinds_)
        if (SameNoCase(k.kind, kind)) return &k;
    return nullptr;
}

const DocumentKind* DocumentKindTable::Find(const WideString& kind) const {
    return const_cast<DocumentKindTable*>(this)->FindMutable(kind);
}

void DocumentKindTable::Register(const DocumentKind& kind) {
    // A kind without a name is ignored.
    if (kind.kind.empty()) return;
    if (DocumentKind* existing = FindMutable(kind.kind)) {
        existing->defaultExtension = kind.defaultExtension;
        existing->otherExtensions = kind.otherExtensions;
        // Extensions are replaced even by empty ones, but an empty server keeps the one that Serve
        // set earlier.
        if (!kind.server.empty()) existing->server = kind.server;
    } else {
        kinds_.push_back(kind);
    }
}

void DocumentKindTable::Serve(const WideString& server, const WideString& kind) {
    // An unknown kind is added without extensions, so FindForFile cannot reach it until Register
    // supplies some.
    if (DocumentKind* existing = FindMutable(kind))
        existing->server = server;
    else
        kinds_.push_back(DocumentKind{kind, {}, {}, server});
}

const DocumentKind* DocumentKindTable::FindForFile(const WideString& fileName) const {
    const WideString ext = ExtensionOf(fileName);
    // An empty extension would otherwise match kinds that have no default extension.
    if (ext.empty()) return nullptr;
    // Default extensions of the whole table go first: a kind listing "txt" among its others does
    // not take such files from TEXT.
    for (const auto& k : kinds_)
        if (SameNoCase(k.defaultExtension, ext)) return &k;
    for (const auto& k : kinds_)
        for (const auto& other : k.otherExtensions)
            if (SameNoCase(other, ext)) return &k;
    return nullptr;
}

}  // namespace host
