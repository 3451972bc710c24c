/*
 * Folds the occurrence data of a hierarchical design back onto its placed objects, of which there
 * is one however often its page is used. Occurrence records are collected by search index, bound
 * to the objects and merged: a value shared by all occurrences moves onto the object. A value that
 * differs becomes a formula on the object, such as =R1_Tol, and the literal climbs level by level
 * to the object of the top record. Names must be fixed between merging and collecting, since the
 * formulas are built from them.
 */
#include "ProcessHierarchy.h"

#include <algorithm>
#include <unordered_map>

#include "SysUtils.h"

namespace {

// The record layer reads no deeper nesting than this.
constexpr int cMaxDepth = 256;

AnsiString ReferenceOf(TDboPlacedObject* object) {
    // A null object or one of another class gives an empty reference, as dynamic_cast then yields
    // null.
    if (auto* part = dynamic_cast<TDboPart*>(object)) return part->DesignatorStr;
    if (auto* block = dynamic_cast<TDboHierarchicalBlock*>(object)) return block->RefStr;
    return AnsiString();
}

void SetReferenceOf(TDboPlacedObject* object, const AnsiString& reference) {
    if (auto* part = dynamic_cast<TDboPart*>(object)) part->DesignatorStr = reference;
    if (auto* block = dynamic_cast<TDboHierarchicalBlock*>(object)) block->RefStr = reference;
}

TDboHierarchy* DesignHierarchy(TDboDesign& design) {
    for (int i = 0; i < design.GetViewCount(); ++i) {
        TDboHierarchy& h = design.GetView(i)->Schematics.Hierarchy;
        // The first view with any records or title blocks supplies the hierarchy. The pointer
        // refers into the design, which keeps ownership.
        if ((h.Records && h.Records->GetCount() > 0) || h.TitleBlocks.GetCount() > 0) return &h;
    }
    return nullptr;
}

// The property merge shared by record and title-block holders: a value
// equal in every occurrence moves onto the object; otherwise every
// occurrence without it gets the object's own value.
template <class Record>
void MergeProperties(TDboBaseObject& object, const std::vector<Record*>& records) {
    // The list of records must not be empty, as front() is read below; both callers check this.
    std::vector<AnsiString> names;
    for (Record* r : records)
        for (int i = 0; i < r->Props.GetCount(); ++i)
            if (TDboPropNameVal* p = r->Props.Get(i)) names.push_back(p->GetName());
    // Sorted and reduced ignoring case, so Value and VALUE from two occurrences are handled as one
    // property.
    std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; });
    names.erase(std::unique(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) { return SameText(a, b); }),
                names.end());
    for (const AnsiString& name : names) {
        TDboPropNameVal* own = object.FindProperty(name);
        // Copied before the object is changed. This is the value an occurrence has when it carries
        // none of its own.
        const AnsiString fallback = own ? own->GetValue() : AnsiString();
        auto valueOf = [&](Record* r) {
            TDboPropNameVal* p = r->Props.FindProperty(name);
            return p ? p->GetValue() : fallback;
        };
        // With 10k on the object, one occurrence without a value and one with 10K count as equal,
        // and the object takes 10K. If the second holds 22k they differ, and the first is given
        // 10k. A single record always equals itself, so it merges completely.
        const AnsiString first = valueOf(records.front());
        const bool same = std::all_of(records.begin(), records.end(), [&](Record* r) { return SameText(valueOf(r), first); });
        if (same) {
            // Values may differ in case only; the last one written out in a record decides the
            // spelling.
            AnsiString last = fallback;
            for (Record* r : records)
                if (TDboPropNameVal* p = r->Props.FindProperty(name)) last = p->GetValue();
            object.SetProperty(name, last);
            for (Record* r : records) r->Props.RemoveProperty(name);
        } else {
            // Each occurrence must now hold its own value, because the object's property will be
            // replaced by a formula.
            for (Record* r : records)
                if (!r->Props.FindProperty(name)) r->Props.SetProperty(name, fallback);
        }
    }
}

TPropertyHolderList IdentifiedProperties(TDboPropNameValList& props) {
    TPropertyHolderList pairs;
    // The pairs are copies, so the properties can be changed or removed while the result is in
    // use.
    for (int i = 0; i < props.GetCount(); ++i)
        if (TDboPropNameVal* p = props.Get(i))
            pairs.push_back({TProcessHierarchy::MakeIdentifier(p->GetName()), p->GetValue()});
    return pairs;
}

// Each holder takes the object of its id; holders without one are dropped.
template <class Holders, class Objects>
void BindHolders(Holders& holders, const Objects& objects) {
    for (auto it = holders.begin(); it != holders.end();) {
        auto found = objects.find(it->first);
        if (found == objects.end()) {
            // erase returns the next element, so the loop must not advance as well. Afterwards
            // every remaining holder has an object, which the later steps dereference without a
            // test.
            it = holders.erase(it);
        } else {
            it->second.Object = found->second;
            ++it;
        }
    }
}

}  // namespace

AnsiString TProcessHierarchy::MakeIdentifier(const AnsiString& text) {
    AnsiString result = Trim(text);
    // After trimming, each character other than an ASCII letter, digit or underscore becomes an
    // underscore: Part Number gives Part_Number. Different texts can end up alike, which
    // MakeUniqueHolderName settles for holders.
    for (char& c : result)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')) c = '_';
    return result;
}

AnsiString TProcessHierarchy::MakeUniqueHolderName(const AnsiString& base, std::set<AnsiString>& usedNames) {
    AnsiString name = base;
    // The set holds upper-case names while the result keeps its case: after R1, a request for r1
    // gives r1_1.
    for (int n = 1; usedNames.count(UpperCase(name)); ++n) name = base + "_" + IntToStr(n);
    usedNames.insert(UpperCase(name));
    return name;
}

void TProcessHierarchy::Collect(TDboHierarchyRecord& record, int depth) {
    if (depth > cMaxDepth) return;
    // Records with the same search index share one holder. A resistor on a page used by two blocks
    // thus gets two records, one for each occurrence. The pointers refer into the design.
    TRecordHolder& holder = FRecords[record.SearchIndex];
    holder.Id = record.SearchIndex;
    holder.Records.push_back(&record);
    if (record.Records)
        for (int i = 0; i < record.Records->GetCount(); ++i)
            if (TDboHierarchyRecord* sub = record.Records->Get(i)) Collect(*sub, depth + 1);
    for (int i = 0; i < record.TitleBlocks.GetCount(); ++i) {
        TDboHierarchyTitleBlock* t = record.TitleBlocks.Get(i);
        if (!t) continue;
        TTitleBlockHolder& tb = FTitleBlocks[t->SearchIndex];
        tb.Id = t->SearchIndex;
        tb.Records.push_back(t);
    }
}

void TProcessHierarchy::Bind(TDboDesign& design) {
    // The first object of each search index, in view, page and list order.
    std::unordered_map<int32_t, TDboPlacedObject*> objects;
    std::unordered_map<int32_t, TDboTitleBlock*> titleBlocks;
    for (int v = 0; v < design.GetViewCount(); ++v) {
        TDboSchematics& schematics = design.GetView(v)->Schematics;
        for (int p = 0; p < schematics.Pages.GetCount(); ++p) {
            TDboPage* page = schematics.Pages.Get(p);
            if (!page) continue;
            for (int i = 0; i < page->PartsAndBlocks.GetCount(); ++i) {
                TDboStorableObject* item = page->PartsAndBlocks.GetItem(i);
                // emplace keeps the entry already there, so the first object with an index wins.
                // Parts and blocks share one map, as records refer to either.
                if (auto* part = dynamic_cast<TDboPart*>(item)) objects.emplace(part->SearchIndex, part);
                else if (auto* block = dynamic_cast<TDboHierarchicalBlock*>(item)) objects.emplace(block->SearchIndex, block);
            }
            for (int i = 0; i < page->TitleBlocks.GetCount(); ++i)
                if (TDboTitleBlock* t = page->TitleBlocks.Get(i)) titleBlocks.emplace(t->SearchIndex, t);
        }
    }
    BindHolders(FRecords, objects);
    BindHolders(FTitleBlocks, titleBlocks);
}

void TProcessHierarchy::MergeRecordHolder(TRecordHolder& holder) {
    if (!holder.Object || holder.Records.empty()) return;
    MergeProperties(*holder.Object, holder.Records);
    const AnsiString reference = ReferenceOf(holder.Object);
    // A record without a reference stands for the object's own.
    auto referenceOf = [&](TDboHierarchyRecord* r) { return r->PartReference.empty() ? reference : r->PartReference; };
    const AnsiString first = referenceOf(holder.Records.front());
    const bool block = dynamic_cast<TDboHierarchicalBlock*>(holder.Object) != nullptr;
    const bool same = std::all_of(holder.Records.begin(), holder.Records.end(),
                                  [&](TDboHierarchyRecord* r) { return SameText(referenceOf(r), first); });
    // A block keeps its own reference and the records' are dropped even when they differ. For a
    // part whose occurrences agree, the common reference moves onto it.
    if (block || same) {
        if (!holder.Records.front()->PartReference.empty() && !block)
            SetReferenceOf(holder.Object, holder.Records.front()->PartReference);
        for (TDboHierarchyRecord* r : holder.Records) r->PartReference.clear();
    } else {
        // For part R1 with records holding nothing and R5, the first is filled with R1. A
        // reference left after this step therefore marks a part whose occurrences differ.
        for (TDboHierarchyRecord* r : holder.Records)
            if (r->PartReference.empty()) r->PartReference = reference;
    }
}

void TProcessHierarchy::CollectOccurrence(TDboHierarchyRecord& record, TPropertyHolderList& references,
                                          TPropertyHolderList& properties, int depth) {
    // Returns two lists to the caller. Names in references already start with this object's name;
    // those in properties do not yet, and the caller adds it.
    if (depth > cMaxDepth) return;
    if (auto h = FRecords.find(record.SearchIndex); h != FRecords.end()) {
        TRecordHolder& holder = h->second;
        if (!record.PartReference.empty()) {
            const AnsiString name = holder.Name + "_PartReference";
            // The part now shows a formula such as =R1_PartReference, while the literal travels up
            // in references. This overwrites the reference, so holder names have to exist by now.
            SetReferenceOf(holder.Object, "=" + name);
            references.push_back({name, record.PartReference});
        }
        auto* part = dynamic_cast<TDboPart*>(holder.Object);
        if (TDboPropNameVal* value = record.Props.FindProperty("Value"); part && value) {
            const AnsiString name = holder.Name + "_Value";
            part->SetValue("=" + name);
            references.push_back({name, value->GetValue()});
            // A part's value goes through SetValue and is listed as a reference; left here it
            // would be listed again below. It is removed only after its text has been read.
            record.Props.RemoveProperty("Value");
        }
    }
    for (const TPropertyHolder& p : IdentifiedProperties(record.Props)) properties.push_back(p);
    if (record.Records)
        for (int i = 0; i < record.Records->GetCount(); ++i) {
            TDboHierarchyRecord* sub = record.Records->Get(i);
            if (!sub) continue;
            auto q = FRecords.find(sub->SearchIndex);
            // A record whose object was not found is skipped together with everything below it.
            if (q == FRecords.end()) continue;
            TPropertyHolderList l1, l2;
            CollectOccurrence(*sub, l1, l2, depth + 1);
            for (TPropertyHolder& p : l2) {
                // For R1 in block B1, Tol becomes =R1_Tol on R1, and R1_Tol joins B1's properties.
                // If B1 lies in another block, the next level up sets R1_Tol on B1 to =B1_R1_Tol
                // and passes that name on.
                const AnsiString name = q->second.Name + "_" + p.Name;
                q->second.Object->SetProperty(p.Name, "=" + name);
                p.Name = name;
            }
            // The child's references are complete for this level and get no second prefix here; as
            // properties of this record they are prefixed one level further up.
            properties.insert(properties.end(), l1.begin(), l1.end());
            properties.insert(properties.end(), l2.begin(), l2.end());
        }
    for (int i = 0; i < record.TitleBlocks.GetCount(); ++i) {
        TDboHierarchyTitleBlock* t = record.TitleBlocks.Get(i);
        if (!t) continue;
        auto holder = FTitleBlocks.find(t->SearchIndex);
        if (holder == FTitleBlocks.end()) continue;
        for (TPropertyHolder p : IdentifiedProperties(t->Props)) {
            // Title blocks have no records below them, so their formulas are set here directly and
            // the literals join this record's properties.
            const AnsiString name = holder->second.Name + "_" + p.Name;
            holder->second.Object->SetProperty(p.Name, "=" + name);
            p.Name = name;
            properties.push_back(p);
        }
    }
}

void TProcessHierarchy::Process(TDboDesign& design) {
    TDboHierarchy* hierarchy = DesignHierarchy(design);
    if (!hierarchy) return;
    if (hierarchy->Records)
        for (int i = 0; i < hierarchy->Records->GetCount(); ++i)
            if (TDboHierarchyRecord* r = hierarchy->Records->Get(i)) Collect(*r, 0);
    for (int i = 0; i < hierarchy->TitleBlocks.GetCount(); ++i) {
        TDboHierarchyTitleBlock* t = hierarchy->TitleBlocks.Get(i);
        if (!t) continue;
        TTitleBlockHolder& tb = FTitleBlocks[t->SearchIndex];
        tb.Id = t->SearchIndex;
        tb.Records.push_back(t);
    }
    // The order matters: binding drops holders without an object, merging may change a part's
    // reference, and the names are then taken from the final references before formulas replace
    // them.
    Bind(design);
    for (auto& [id, holder] : FRecords) MergeRecordHolder(holder);
    for (auto& [id, holder] : FTitleBlocks)
        if (holder.Object && !holder.Records.empty()) MergeProperties(*holder.Object, holder.Records);
    // One set serves both kinds, so a title block cannot share a name with a part. The title
    // blocks become TitleBlock, TitleBlock_1 and so on.
    std::set<AnsiString> used;
    for (auto& [id, holder] : FRecords) holder.Name = MakeUniqueHolderName(MakeIdentifier(ReferenceOf(holder.Object)), used);
    for (auto& [id, holder] : FTitleBlocks) holder.Name = MakeUniqueHolderName("TitleBlock", used);
    if (!hierarchy->Records) return;
    for (int i = 0; i < hierarchy->Records->GetCount(); ++i) {
        TDboHierarchyRecord* r = hierarchy->Records->Get(i);
        if (!r) continue;
        auto h = FRecords.find(r->SearchIndex);
        if (h == FRecords.end()) continue;
        TPropertyHolderList references, properties;
        CollectOccurrence(*r, references, properties, 0);
        // The climb ends here: the top object receives the literal values under the names used by
        // the formulas beneath it. With R1 under top blocks B1 and B2, each block holds its own
        // R1_Tol.
        for (const TPropertyHolder& p : references) h->second.Object->SetProperty(p.Name, p.Value);
        for (const TPropertyHolder& p : properties) h->second.Object->SetProperty(p.Name, p.Value);
    }
}
