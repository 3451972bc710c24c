// The importer controller: the one object through which clients (the import
// manager, the combined wizard, the host proxies, the plug-in's own wizard)
// reach an importer plug-in. It tells its name, description and document
// kinds, answers the file questions, imports one file directly, sizes and
// runs the plug-in's wizard, and makes and frees importer files.
//
// Each format derives TImporterController_<Format> and overrides the
// interface operations it changes (they are the virtual operations, with the
// same signatures; every override catches what it raises: SafeCall) and
// CreateWizardForm. A plug-in makes its controller in its start-up and hands
// it out with the entry point:
//
//   static void Start() { SetImporterController(new TImporterController_Mine); }
//   static void Stop()  { SetImporterController(nullptr); }
//   QUORIN_LIBRARY_STARTUP(Start, Stop)
//   QUORIN_IMPORTER_ENTRY_POINT()
#pragma once

#include <cstdint>

#include "Classes.h"
#include "RT_Importer.h"

class TCustomForm;

// One document kind: its name ("ORCAD7_DSN") and its file-dialog
// description ("Orcad Designs (*.DSN)").
class TDocKindData {
public:
    TDocKindData(const AnsiString& kind, const AnsiString& description) : Kind(kind), Description(description) {}
    AnsiString Kind;
    AnsiString Description;
};

class TImporterController : public IImporterController, public ComRefCount {
public:
    // Takes the host's main window as the owner of the plug-in's forms when
    // there is a host client.
    TImporterController(const AnsiString& name, const AnsiString& description);
    ~TImporterController() override = default;
    TImporterController(const TImporterController&) = delete;
    TImporterController& operator=(const TImporterController&) = delete;
    QUORIN_IUNKNOWN_IMPL(IImporterController)

    // Appends a document kind; kinds are listed in the order added.
    void AddDocKind(const AnsiString& kind, const AnsiString& description);

    HRESULT GetName(WideString& name) override;
    HRESULT GetDescription(WideString& text) override;
    HRESULT GetDocKindCount(int32_t& count) override;
    // An index outside the list fails.
    HRESULT GetDocKind(int32_t index, WideString& kind) override;
    HRESULT GetDocKindDescription(int32_t index, WideString& description) override;

    // ---- virtual operations, in slot order
    // The plug-in's wizard form for the mode (0 run, 1 measure), or none.
    virtual TCustomForm* CreateWizardForm(int32_t mode);                                   // 0
    // Empty: not a kind of this importer.
    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;        // 1
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;               // 2
    // Imports one file into the host, with or without the wizard as the
    // plug-in decides; the base does nothing.
    HRESULT ImportFile(const WideString& fileName) override;                                // 3
    // The minimum size of the wizard form made for mode 1 (0 x 0 without one);
    // the form is made only to be measured and freed unshown.
    HRESULT GetMinimumSize(int32_t& width, int32_t& height) override;                       // 4
    // Shows the wizard form of the mode modally in that place and size, which
    // is also its minimum size; frees it afterwards.
    HRESULT RunWizard(int32_t mode, int32_t left, int32_t top, int32_t width, int32_t height) override;  // 5
    // A new importer file for the file, or empty when the importer cannot
    // import it; the base answers empty.
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;  // 6
    // Frees the object behind the file (which detaches its adapter) after
    // clearing the reference. A file whose object is already gone fails and
    // keeps the reference.
    HRESULT FreeImporterFile(IImporterFile*& file) override;                                // 7

    AnsiString Name;
    AnsiString Description;
    TObjectList<TDocKindData> DocKinds;
};

// Says why the importer refuses a file that is of its format (or that it
// recognises as one of its kinds) but that it does not take: call it where
// CanImportFile (or CreateImporterFile, or the importer file's IsValid)
// answers no for such a file, and answer no as usual. The reason is left as
// the thread's error information, where `quorin import` takes it and shows
// it in place of "no importer recognises this file": one line that says what
// the file is and what to do, for example "a PADS netlist: import it through
// the PADS Import Wizard". A file that is simply not of the format gets no
// reason. A later failing call replaces it, so nothing may fail after it.
// The error information's source is cRefusalSource: only such information
// is shown as a reason (a message an exception left on its way, caught
// inside the importer, is not one).
void RefuseFile(const AnsiString& reason);
inline constexpr const char16_t* cRefusalSource = u"Refusal";

// The plug-in's controller singleton: SetImporterController keeps a reference
// (nullptr releases it); HandOutImporterController is the body of the
// exported entry point.
void SetImporterController(IImporterController* controller);
IImporterController* ImporterController();  // not counted
void HandOutImporterController(IImporterController** controller);

// Defines the plug-in's exported "GetImporterController". Use it once, in the
// plug-in's main unit (an export in a static library would not be linked).
#define QUORIN_IMPORTER_ENTRY_POINT()                                                   \
    QUORIN_EXPORT void GetImporterController(IImporterController** controller) {       \
        HandOutImporterController(controller);                                          \
    }

// The import manager's registry, found through the host: the server module
// "Atrium" (started when it does not run) as IImporterRegistry. Empty without
// a host client, or when the host cannot start it or it does not answer the
// interface; a failing host call raises.
void GetImporterRegistry(ComPtr<IImporterRegistry>& registry);
ComPtr<IImporterRegistry> GetImporterRegistry();

// The wizard steps on a form (ImporterControllerWizard.cpp keeps the forms
// layer out of this unit).
void MeasureWizardForm(TCustomForm* form, int32_t& width, int32_t& height);
void ShowWizardForm(TCustomForm* form, int32_t left, int32_t top, int32_t width, int32_t height);
void FreeWizardForm(TCustomForm* form);
void SetFormsOwnerWindow(uintptr_t window);
// The host window the controller took as the owner of the plug-in's forms
// (0 without a host client).
uintptr_t ImporterOwnerWindow();
