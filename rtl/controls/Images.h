// The shared list of 16 x 16 document and file icons, handed out by
// document-kind name and loaded on demand from the host's image folders or
// from the shell.
#pragma once

#include "Components.h"
#include "XPImages.h"

// The data module that holds the main image list.
class TImageListForm : public TComponent {
public:
    explicit TImageListForm(TComponent* owner);
    // The number of images the list starts with.
    static constexpr int BuiltInImages = 207;
    TXPImageList* Main_ImageList;
};

// The main list (the data module made on first use), or nullptr.
TCustomImageList* GetMainImageList();
void CreateImageListForm();
void FreeImageListForm();

// The image index of a document kind, or -1. A name beginning "UNKNOWN"
// (say "UNKNOWN.xyz") gets the shell's icon for its extension; any other
// name the picture <name>.bmp of the document-images folder, else of the
// buttons folder. Found images are remembered by name (without regard to
// case); a name that found nothing is tried again next time.
int GetDocumentImageIndex(const AnsiString& name);
