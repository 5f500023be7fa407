/*
 * Keeps a list of registered resource tables and searches it by id or by module. A registration
 * adds its table when it is constructed and removes it when it is destroyed. Lookups return
 * pointers into the tables, which are only good while the registration lives.
 */
#include "Resources.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<const AfxResourceTable*>& Tables()
{
    // A function-local static, so registrations made by static objects in any order find the list
    // already built.
    static std::vector<const AfxResourceTable*> tables;
    return tables;
}

template <class Entry, class Get>
const Entry* FindIn(UINT id, Get get)
{
    // The table registered last is searched first, so a later table overrides an earlier one.
    const auto& tables = Tables();
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        for (const Entry& entry : get(**it))
            if (entry.id == id)
                return &entry;
    return nullptr;
}

}  // namespace

AfxResourceRegistration::AfxResourceRegistration(const AfxResourceTable& table) : m_table(table)
{
    Tables().push_back(&m_table);
}

AfxResourceRegistration::~AfxResourceRegistration()
{
    auto& tables = Tables();
    // Erases every entry that holds this table's address, not just one of them.
    tables.erase(std::remove(tables.begin(), tables.end(), &m_table), tables.end());
}

const AfxDialogTemplate* AfxFindDialog(UINT id)
{
    return FindIn<AfxDialogTemplate>(id, [](const AfxResourceTable& t) { return t.dialogs; });
}

const char* AfxFindString(UINT id)
{
    const AfxStringEntry* entry = FindIn<AfxStringEntry>(id, [](const AfxResourceTable& t) { return t.strings; });
    return entry ? entry->text : nullptr;
}

const AfxIconGroup* AfxFindIcon(UINT id)
{
    return FindIn<AfxIconGroup>(id, [](const AfxResourceTable& t) { return t.icons; });
}

const AfxBitmapEntry* AfxFindBitmap(UINT id)
{
    return FindIn<AfxBitmapEntry>(id, [](const AfxResourceTable& t) { return t.bitmaps; });
}

const AfxVersionInfo* AfxFindVersion(const char* module)
{
    // Unlike the id lookups, this searches from the first registered table, so the earliest table
    // with this module and a version wins.
    for (const AfxResourceTable* table : Tables())
        if (table->version && std::strcmp(table->module, module) == 0)
            return table->version;
    return nullptr;
}

const char* AfxFindHelp()
{
    for (const AfxResourceTable* table : Tables())
        if (table->helpHtml)
            return table->helpHtml;
    return nullptr;
}
