// Resources as data tables: what a program carries besides its code. A module (the program, a
// library) describes its resources in one AfxResourceTable and registers it with an
// AfxResourceRegistration object; lookups search every registered table, the one registered
// last first.
#pragma once

#include "AfxTypes.h"

#include <span>

struct AfxDialogItem {
    UINT id;
    const char* windowClass;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "msctls_progress32", ...
    const char* text;
    DWORD style;         // beyond WS_CHILD
    short x, y, cx, cy;  // dialog units
    UINT imageId = 0;    // SS_BITMAP statics: the bitmap shown
};

struct AfxDialogTemplate {
    UINT id;
    const char* caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;  // dialog units
    const char* fontFace;
    int fontPoints;
    std::span<const AfxDialogItem> items;
};

struct AfxStringEntry {
    UINT id;
    const char* text;
};

// A 16-colour image: one string per row, one hexadecimal digit per pixel naming a colour of the
// platform's standard 16-colour palette; '.' marks a transparent pixel (icons only).
struct AfxImage16 {
    int width;
    int height;
    std::span<const char* const> rows;
};

struct AfxIconGroup {
    UINT id;
    std::span<const AfxImage16> images;  // the sizes the icon comes in
};

struct AfxBitmapEntry {
    UINT id;
    AfxImage16 image;
};

struct AfxVersionInfo {
    WORD fileVersion[4];
    WORD productVersion[4];
    const char* stringBlock;  // e.g. "040904B0"
    const char* fileVersionText;
    const char* productVersionText;
    const char* companyName;
    const char* fileDescription;
    const char* internalName;
    const char* legalTrademarks;
    const char* originalFilename;
    const char* productName;
};

struct AfxResourceTable {
    const char* module;
    std::span<const AfxDialogTemplate> dialogs;
    std::span<const AfxStringEntry> strings;
    std::span<const AfxIconGroup> icons;
    std::span<const AfxBitmapEntry> bitmaps;
    const AfxVersionInfo* version = nullptr;
    const char* helpHtml = nullptr;  // what the help engine shows for the module
};

// Registers a table for the lifetime of the object (construct it as a static object).
class AfxResourceRegistration {
public:
    explicit AfxResourceRegistration(const AfxResourceTable& table);
    ~AfxResourceRegistration();
    AfxResourceRegistration(const AfxResourceRegistration&) = delete;
    AfxResourceRegistration& operator=(const AfxResourceRegistration&) = delete;

private:
    const AfxResourceTable& m_table;
};

const AfxDialogTemplate* AfxFindDialog(UINT id);
const char* AfxFindString(UINT id);  // nullptr when no table holds the string
const AfxIconGroup* AfxFindIcon(UINT id);
const AfxBitmapEntry* AfxFindBitmap(UINT id);
const AfxVersionInfo* AfxFindVersion(const char* module);
const char* AfxFindHelp();
