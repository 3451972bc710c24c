// The 16 x 16 icon of every file and document kind shown in an importer
// wizard's trees: one image list and a table from document kind to image.
// A format plug-in derives a manager that names its own kinds first.
#pragma once

#include <memory>

#include "Classes.h"
#include "Components.h"

class TCustomImageList;

// What the host calls a file (its document kind); empty without a host or
// when it does not know.
AnsiString HostDocumentKindOfFile(const AnsiString& fileName);

class TDocIconManager : public TObject {
public:
    TDocIconManager();
    ~TDocIconManager() override;
    TDocIconManager(const TDocIconManager&) = delete;
    TDocIconManager& operator=(const TDocIconManager&) = delete;

    // Adds the kind's image once (kinds compare without letter case). With
    // no bitmap file the host's own image of the kind is copied; a named
    // file that does not exist or cannot be read adds an empty image.
    void AddIcon(const AnsiString& kind, const AnsiString& bitmapFile);
    // The image of a kind; -1 for a kind never added.
    int GetKindImageIndex(const AnsiString& kind) const;
    // The image of the file's kind (GetKindOfFile).
    int GetImageIndex(const AnsiString& fileName);
    // The document kind of a file: here what the host calls it (empty
    // without a host).
    virtual AnsiString GetKindOfFile(const AnsiString& fileName);

    // For the trees that show the icons (owned by the manager).
    TCustomImageList* Images() const { return images_.get(); }
    // Kind -> image index, sorted, letter case ignored.
    const TStringList& Kinds() const { return kinds_; }

private:
    std::unique_ptr<TCustomImageList> images_;
    TStringList kinds_;
};
