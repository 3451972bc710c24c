/*
 * Recognises Plexwrighter files for the host and hands each one to the wizard or to an importer
 * file. The calls that take a file name run CreatePW2000File anew, so nothing about a file is kept
 * between calls, and a null result means the file is of no known kind. Output arguments are reset
 * before the work starts, so an unrecognised file leaves them empty, false or null.
 */
#include "PW_Controller.h"

#include <memory>

#include "PW_Import.h"
#include "PW_WizardForm.h"
#include "SysUtils.h"

TImporterController_PW::TImporterController_PW()
    : TImporterController("PW2000", "Plexwrighter 2000 Schematics and Libraries Files") {
    AddDocKind("PW2000_CKT", "Plexwrighter Schematics (*.CKT)");
    AddDocKind("PW2000_LIB", "Plexwrighter User Libraries (*.LIB)");
    AddDocKind("PW2000_DEVLIB", "Plexwrighter Device Libraries (*.LIB)");
}

HRESULT TImporterController_PW::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        std::unique_ptr<TPW2000File> file(CreatePW2000File(WideToAnsiString(fileName)));
        if (file) kind = AnsiToWide(PW2000DocKindName(file->Kind));
    });
}

HRESULT TImporterController_PW::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] {
        std::unique_ptr<TPW2000File> file(CreatePW2000File(WideToAnsiString(fileName)));
        result = file != nullptr;
    });
}

TCustomForm* TImporterController_PW::CreateWizardForm(int32_t mode) { return CreatePW2000WizardForm(mode); }

HRESULT TImporterController_PW::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        const AnsiString path = WideToAnsiString(fileName);
        std::unique_ptr<TPW2000File> file(CreatePW2000File(path));
        // This return leaves only the lambda: for an unrecognised file no wizard is created.
        if (!file) return;
        std::unique_ptr<TImporterWizardFormPW2000> wizard(CreatePW2000WizardForm(1));
        switch (file->Kind) {
            case cPW2000KindCircuit: wizard->AddDesignFile(path); break;
            case cPW2000KindUserLib: wizard->SetUserLibPath(path); break;
            default: wizard->SetDeviceLibPath(path); break;
        }
        wizard->ShowModal();
    });
}

HRESULT TImporterController_PW::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TPW2000File> pw(CreatePW2000File(WideToAnsiString(fileName)));
        // Ownership is given up only once the interface has been obtained; otherwise the
        // unique_ptr still deletes the file object.
        if (pw && PW2000ImporterManager().GetInterface(pw.get(), file)) pw.release();
    });
}
