// Registration: one host item per DD item, with its identity, in the catalogue of the component model.
#include "package/catalogue.h"
#include "package/frame.h"
#include "package/resolve.h"

namespace dd {
namespace {

// The six steps of one item: create the item and its reference, Init the reference, add it to the
// extra list (commands, unit and refresh relations), set it as the item's Reference, add the Item face
// to a freshly fetched catalogue.
// `listed` items go into `extraList` too (which must then hold a list).
template <class T>
void registerItem(IDDComponentModel* ComponentModel, REFCLSID itemClass, std::u16string_view name, LONG kind,
                  bool listed, IDDReferenceList* extraList) {
    ComPtr<T> item = create<T>(itemClass);
    ComPtr<IDDItemReference> reference = newReference(text(name).get(), kind);
    if (listed) {
        LONG before = DDListPosition_None, after = DDListPosition_None;
        IDDItemReference* entry = reference.get();
        hr(need(extraList)->Add(&entry, &before, &after));
    }
    IDDItemReference* ref = reference.get();
    hr(item->putref_Reference(&ref));
    ComPtr<IDDItemCatalog> catalog;
    hr(need(ComponentModel)->get_Catalog(&catalog));
    ComPtr<IDispatch> face;
    hr(item->get_Item(&face));
    ComPtr<IDDItem> itemFace = as<IDDItem>(face);
    IDDItem* added = itemFace.get();
    hr(need(catalog)->Add(&added));
}

template <class T, class Index>
void registerAll(IDDComponentModel* ComponentModel, REFCLSID itemClass, const Index& index, LONG kind,
                 bool listed = false, IDDReferenceList* extraList = nullptr) {
    for (const auto& entry : index.entries())
        registerItem<T>(ComponentModel, itemClass, entry.name, kind, listed, extraList);
}

}  // namespace

void RegisterVariable(IDDComponentModel* ComponentModel, std::u16string_view Name) {
    registerItem<IDDVariable>(ComponentModel, CLSID_DDVariable, Name, DDItemKind_Variable, false, nullptr);
}

void RegisterVariables(IDDComponentModel* ComponentModel, IDDReferenceList*, IDDReferenceList*) {
    for (const auto& entry : kVariables.entries()) RegisterVariable(ComponentModel, entry.name);
}

void RegisterCommands(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList*) {
    registerAll<IDDCommand>(ComponentModel, CLSID_DDCommand, kCommands, DDItemKind_Command, true, CommandList);
}

void RegisterMenus(IDDComponentModel* ComponentModel, IDDReferenceList*, IDDReferenceList*) {
    registerAll<IDDMenu>(ComponentModel, CLSID_DDMenu, kMenus, DDItemKind_Menu);
}

// The description has no edit displays.
void RegisterEditDisplays(IDDComponentModel*, IDDReferenceList*, IDDReferenceList*) {}

void RegisterMethods(IDDComponentModel* ComponentModel, IDDReferenceList*, IDDReferenceList*) {
    registerAll<IDDMethod>(ComponentModel, CLSID_DDMethod, kMethods, DDItemKind_Method);
}

void RegisterRelations(IDDComponentModel* ComponentModel, IDDReferenceList*, IDDReferenceList* RelationList) {
    for (const auto& r : kRelations) {
        switch (r.kind) {
            case DDItemKind_UnitRelation:
                registerItem<IDDUnitRelation>(ComponentModel, CLSID_DDUnitRelation, r.name, r.kind, true, RelationList);
                break;
            case DDItemKind_RefreshRelation:
                registerItem<IDDRefreshRelation>(ComponentModel, CLSID_DDRefreshRelation, r.name, r.kind, true,
                                                 RelationList);
                break;
            default:
                registerItem<IDDWriteAsOneRelation>(ComponentModel, CLSID_DDWriteAsOneRelation, r.name, r.kind, false, nullptr);
                break;
        }
    }
}

void RegisterArrays(IDDComponentModel* ComponentModel, IDDReferenceList*, IDDReferenceList*) {
    registerAll<IDDItemArray>(ComponentModel, CLSID_DDItemArray, kArrays, DDItemKind_ItemArray);
}

void RegisterCollections(IDDComponentModel* ComponentModel, IDDReferenceList*, IDDReferenceList*) {
    registerAll<IDDCollection>(ComponentModel, CLSID_DDCollection, kCollections, DDItemKind_Collection);
}

}  // namespace dd
