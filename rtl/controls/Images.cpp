#include "Images.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "RT_Runtime.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "WinShell.h"

namespace {

// Plain pointers, freed only by FreeImageListForm: a library frees them in
// its unload step, which runs after the static destructors.
TImageListForm* gForm = nullptr;
// Names and the indices they were given, in the order found.
std::vector<std::pair<AnsiString, int>>* gNames = nullptr;

int AddKeyed(TBitmap& bitmap) {
    TCustomImageList* list = GetMainImageList();
    if (!list) return -1;
    return list->AddMasked(&bitmap, bitmap.TransparentColor());
}

// A name that is a plain file name: no folders, no way out of the folder.
bool IsBareName(const AnsiString& name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// The shell's icon for the name's extension: a file of that name is made in
// a folder of our own (so no other file can be replaced or reached), asked
// about, and removed with the folder.
int ShellImage(const AnsiString& name) {
    if (!IsBareName(name)) return -1;
    std::error_code ec;
    const std::string temp = std::filesystem::temp_directory_path(ec).string();
    std::string pattern = (temp.empty() ? std::string("/tmp") : temp) + "/QzrIcon-XXXXXX";
    if (!mkdtemp(pattern.data())) return -1;
    const std::string folder = pattern;
    const std::string path = folder + "/" + name;
    int index = -1;
    try {
        FILE* f = fopen(path.c_str(), "wx");
        if (f) {
            fclose(f);
            SHFILEINFO info{};
            if (SHGetFileInfo(path.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON | SHGFI_SYSICONINDEX) &&
                info.hIcon) {
                TCustomImageList* list = GetMainImageList();
                TBitmap bitmap;
                bitmap.SetSize(list ? list->Width() : 16, list ? list->Height() : 16);
                bitmap.Canvas()->Brush()->SetColor(clFuchsia);
                bitmap.Canvas()->FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()});
                DrawIconEx(bitmap.Canvas()->Handle(), 0, 0, info.hIcon, bitmap.Width(), bitmap.Height(), 0, nullptr,
                           DI_NORMAL);
                DestroyIcon(info.hIcon);
                index = AddKeyed(bitmap);
            }
        }
    } catch (...) {
        std::filesystem::remove_all(folder, ec);
        throw;
    }
    std::filesystem::remove_all(folder, ec);
    return index;
}

int FolderImage(const AnsiString& name) {
    if (!IsBareName(name)) return -1;
    AnsiString path = GetDocumentImagesFolder() + name + ".bmp";
    if (!FileExists(path)) path = GetButtonsFolder() + name + ".bmp";
    if (!FileExists(path)) return -1;
    TBitmap bitmap;
    try {
        bitmap.LoadFromFile(path);
    } catch (const Exception&) {
        return -1;  // not a picture: nothing added, tried again next time
    }
    return AddKeyed(bitmap);
}

// The built-in images: a plain page for every slot of the stored list.
void FillBuiltIn(TCustomImageList& list) {
    TBitmap page;
    page.SetSize(16, 16);
    TCanvas* c = page.Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(TRect{0, 0, 16, 16});
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetColor(clGray);
    c->Rectangle(3, 1, 13, 15);
    list.BeginUpdate();
    for (int i = 0; i < TImageListForm::BuiltInImages; ++i) list.AddMasked(&page, clFuchsia);
    list.EndUpdate();
}

}  // namespace

TImageListForm::TImageListForm(TComponent* owner) : TComponent(owner) {
    SetName("ImageListForm");
    Main_ImageList = new TXPImageList(this);
    Main_ImageList->SetName("Main_ImageList");
    Main_ImageList->SetSize(16, 16);
    FillBuiltIn(*Main_ImageList);
}

void CreateImageListForm() {
    if (!gForm) gForm = new TImageListForm(nullptr);
}

void FreeImageListForm() {
    delete gForm;
    gForm = nullptr;
    delete gNames;
    gNames = nullptr;
}

TCustomImageList* GetMainImageList() {
    try {
        CreateImageListForm();
    } catch (const Exception&) {
        return nullptr;
    }
    return gForm ? gForm->Main_ImageList : nullptr;
}

int GetDocumentImageIndex(const AnsiString& name) {
    if (!gNames) gNames = new std::vector<std::pair<AnsiString, int>>;
    for (const auto& [known, index] : *gNames)
        if (SameText(known, name)) return index;
    const bool unknown = name.size() >= 7 && SameText(name.substr(0, 7), "UNKNOWN");
    const int index = unknown ? ShellImage(name) : FolderImage(name);
    if (index >= 0) gNames->emplace_back(name, index);
    return index;
}
