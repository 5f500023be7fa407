// The resources' 16-colour images as the system's icons and bitmaps.
#include "AfxWindow.h"

#include "platform/afx/Dc.h"

#include <map>

namespace {

// The platform's standard 16-colour palette, as 0xAARRGGBB.
constexpr std::uint32_t kPalette[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Hex digits in either case pick a palette entry; any other character is a transparent pixel.
int PaletteIndex(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;  // transparent
}

std::vector<std::uint32_t> Pixels(const AfxImage16& image)
{
    // Pixels start as 0, fully transparent, so rows that are missing or shorter than the width
    // stay transparent where they lack characters.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width * image.height), 0);
    for (int y = 0; y < image.height && y < static_cast<int>(image.rows.size()); ++y) {
        const char* row = image.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < image.width && row[x] != '\0'; ++x)
            if (const int index = PaletteIndex(row[x]); index >= 0)
                pixels[static_cast<std::size_t>(y * image.width + x)] = kPalette[index];
    }
    return pixels;
}

std::map<UINT, AfxIcon>& LoadedIcons()
{
    static std::map<UINT, AfxIcon> icons;
    return icons;
}

}  // namespace

HICON AfxLoadIcon(UINT id)
{
    // Icons last until the process ends, as the platform's shared icons do.
    auto& icons = LoadedIcons();
    // Each id is converted once. Later calls return the address of the same map entry, which
    // std::map keeps stable.
    if (auto it = icons.find(id); it != icons.end())
        return &it->second;
    const AfxIconGroup* group = AfxFindIcon(id);
    if (!group)
        return nullptr;
    AfxIcon icon;
    for (const AfxImage16& image : group->images) {
        w32::Icon made = w32::CreateIconImage(image.width, image.height, Pixels(image));
        // A 32-wide image wins the big slot and a 16-wide one the small slot. Otherwise the first
        // image fills both, so a group with only a 48-wide image uses it for both.
        if (image.width == 32 || !icon.big)
            icon.big = made;
        if (image.width == 16 || !icon.small)
            icon.small = made;
    }
    return &(icons[id] = icon);
}

w32::Icon AfxSystemIcon(HICON icon, bool big)
{
    if (!icon)
        return nullptr;
    return big ? icon->big : icon->small;
}

HICON AfxIconOf(w32::Icon icon)
{
    // Matches either size of each loaded icon; a null or unknown system icon gives nullptr.
    for (auto& [id, each] : LoadedIcons())
        if (icon && (each.big == icon || each.small == icon))
            return &each;
    return nullptr;
}

w32::Bitmap AfxBitmapImage(const AfxImage16& image)
{
    // Cached by the image's address, so the same image object yields one bitmap for the whole run.
    static std::map<const AfxImage16*, w32::Bitmap> made;
    w32::Bitmap& bitmap = made[&image];
    if (!bitmap)
        bitmap = w32::CreateBitmapImage(image.width, image.height, Pixels(image));
    return bitmap;
}
