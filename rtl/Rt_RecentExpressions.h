// The server's filter history: the recently used filter expressions and the
// user's favourites, each with a description and its highlight options.
// Both lists are loaded from the host's option store when the library's
// server module is created and written back when it is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Classes.h"
#include "WinStrings.h"

struct IOptionsReader;
struct IOptionsWriter;
struct IServerModule;

// Highlight flags of an entry.
constexpr uint8_t cHighlightMask = 1;
constexpr uint8_t cHighlightZoom = 2;
constexpr uint8_t cHighlightSelect = 4;

class TRecentExpression {
public:
    AnsiString Expression;  // lines separated by CR LF
    AnsiString Description;
    bool IsAllEntry = false;
    bool ClearExisting = false;
    uint8_t HighlightFlags = 0;
};

class TRecentExpressionList : public TStringList {
public:
    using TChangeHandler = std::function<void(TRecentExpressionList* sender)>;
    static constexpr int cMaxLines = 100;

    // Makes a list of class T for the server module and loads it (the
    // virtual steps of the load need the complete object).
    template <class T>
    static T* Create(IServerModule* module) {
        T* list = new T;
        try {
            list->Initialize(module);
        } catch (...) {
            delete list;
            throw;
        }
        return list;
    }
    // Saves the list, then frees it.
    static void Destroy(TRecentExpressionList* list);

    TRecentExpressionList();
    ~TRecentExpressionList() override;

    // ---- virtual operations added to the string list's, in slot order
    virtual AnsiString CategoryName() const;  // "Recent"
    virtual void LoadDefaults();              // reads the example file when there is one
    virtual void AddAllEntry();               // the "(All)" entry
    virtual int32_t FirstSavedIndex() const;  // 1

    using TStringList::Add;
    // Appends an entry (nothing for an empty expression); a list past
    // cMaxLines loses its last line, so an entry added to a full list is
    // dropped at once.
    void Add(const AnsiString& expression, const AnsiString& description, bool clearExisting, uint8_t flags);
    // The entry at the index, nullptr outside the list.
    TRecentExpression* Items(int index) const;
    void Delete(int index) override;
    void Clear() override;
    // Moves a line with its entry and tells the listeners; nothing when equal.
    void Move(int curIndex, int newIndex) override;

    void LoadFrom(const AnsiString& fileName);
    void Save();
    void LoadNewFormat(IOptionsReader* reader);
    void LoadOldFormat(const AnsiString& fileName);
    void SaveNewFormat(IOptionsWriter* writer);

    AnsiString SectionName() const;       // C + " " + S + " Filter Expressions"
    AnsiString HistoryFileName() const;   // user data folder + "/" + S + C + "Filters.Txt"
    AnsiString ExampleFileName() const;   // install folder + "System/Example" + S + "Filters.Txt"

    AnsiString ServerName;
    std::vector<TChangeHandler> Listeners;

protected:
    void Initialize(IServerModule* module);
    // Whether the option store holds this list's options, or its history file exists.
    bool OptionsExist(const AnsiString& fileName) const;
};

class TFavoriteExpressionList : public TRecentExpressionList {
public:
    AnsiString CategoryName() const override;  // "Favorite"
    void LoadDefaults() override {}
    void AddAllEntry() override {}
    int32_t FirstSavedIndex() const override;  // 0
};

// One option value for a multi-line expression: "|" doubled, then each
// CR LF a "|". Decode is its inverse.
AnsiString EncodeExpressionText(const AnsiString& expression);
AnsiString DecodeExpressionText(const AnsiString& text);
// "Select=..|Zoom=..|Clear=..|Mask=.." with True or False.
AnsiString HighlightParamsToString(const TRecentExpression& entry);
// An empty text gives the flags 7 and clear on; otherwise the flags of the
// names that are "True" (case ignored) and clear from "Clear".
void HighlightParamsFromString(const AnsiString& text, uint8_t& flags, bool& clearExisting);

// The library's two lists while a server module exists, else nullptr.
TRecentExpressionList* RecentExpressions();
TFavoriteExpressionList* FavoriteExpressions();

// Unit start-up sets the server module's first creation and destruction
// hooks; shut-down frees any list still there.
void InitRecentExpressionsUnit();
void FinalizeRecentExpressionsUnit();
