/*
 * Keeps a 16 x 16 image list beside a sorted table whose entries carry image indexes. Adding a
 * kind fills both together, so a lookup by file first asks for the file's kind, then finds that
 * kind in the table and reads its index. Kinds must be added before they are looked up, since a
 * lookup adds nothing.
 */
#include "DocIconManager.h"

#include "Graphics.h"
#include "Images.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "SysUtils.h"
#include "XPImages.h"

TDocIconManager::TDocIconManager() : images_(std::make_unique<TXPImageList>(nullptr)) {
    images_->SetWidth(16);
    images_->SetHeight(16);
    kinds_.SetSorted(true);
    kinds_.SetDuplicates(dupIgnore);
    kinds_.SetCaseSensitive(false);
}

TDocIconManager::~TDocIconManager() = default;

void TDocIconManager::AddIcon(const AnsiString& kind, const AnsiString& bitmapFile) {
    // Must come before the image is added: dupIgnore would drop the repeated kind, but its image
    // would still stay in the list.
    if (kinds_.IndexOf(kind) >= 0) return;
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    if (bitmapFile.empty()) {
        TCustomImageList* host = GetMainImageList();
        const int index = host ? GetDocumentImageIndex(kind) : -1;
        if (index >= 0) host->GetBitmap(index, &bitmap);
    } else if (FileExists(bitmapFile)) {
        try {
            bitmap.LoadFromFile(bitmapFile);
        } catch (const Exception&) {
            // Not a bitmap: the kind keeps an empty image.
            bitmap.SetSize(16, 16);
        }
    }
    const int index = images_->AddMasked(&bitmap, bitmap.TransparentColor());
    // The index travels with the kind because sorting moves entries: add "B" (image 0), then "A"
    // (image 1), and "B" sits at position 1 yet still answers 0.
    kinds_.AddObject(kind, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
}

int TDocIconManager::GetKindImageIndex(const AnsiString& kind) const {
    const int at = kinds_.IndexOf(kind);
    return at < 0 ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(kinds_.Objects(at)));
}

int TDocIconManager::GetImageIndex(const AnsiString& fileName) { return GetKindImageIndex(GetKindOfFile(fileName)); }

AnsiString TDocIconManager::GetKindOfFile(const AnsiString& fileName) { return HostDocumentKindOfFile(fileName); }

AnsiString HostDocumentKindOfFile(const AnsiString& fileName) {
    WideString kind;
    if (ComPtr<IClient> client = GetClient()) {
        if (client->GetDocumentKindOfFile(AnsiToWide(fileName), kind) != S_OK) return AnsiString();
    }
    return WideToAnsiString(kind);
}
