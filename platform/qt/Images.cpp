/*
 * Converts the resources' 16-colour images, one string of palette digits per row, into Qt images,
 * pixmaps and icons. AfxLoadIcon builds each icon once from all of its images and keeps it for the
 * rest of the process.
 */
#include "Images.h"

#include "platform/afx/Dc.h"

#include <QPainter>

#include <map>
#include <memory>

namespace {

// The platform's standard 16-colour palette.
constexpr QRgb kPalette[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Hex digits count in either case. Any other character gives -1.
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

}  // namespace

QImage AfxImageToQt(const AfxImage16& image)
{
    QImage result(image.width, image.height, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    // Pixels beyond the image's rows, or past the end of a short row, stay transparent. For a
    // width of 4, the row "0F." sets pixels 0 and 1 only.
    for (int y = 0; y < image.height && y < static_cast<int>(image.rows.size()); ++y) {
        const char* row = image.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < image.width && row[x] != '\0'; ++x) {
            const int index = PaletteIndex(row[x]);
            if (index >= 0)
                result.setPixel(x, y, kPalette[index]);
        }
    }
    return result;
}

QPixmap AfxBitmapPixmap(UINT bitmapId)
{
    const AfxBitmapEntry* bitmap = AfxFindBitmap(bitmapId);
    return bitmap ? QPixmap::fromImage(AfxImageToQt(bitmap->image)) : QPixmap();
}

HICON AfxLoadIcon(UINT id)
{
    // Icons last until the process ends, as the platform's shared icons do.
    static std::map<UINT, std::unique_ptr<AfxIcon>> loaded;
    // Only icons that were found are cached, so an unknown id is looked up again on every call.
    if (auto it = loaded.find(id); it != loaded.end())
        return it->second.get();
    const AfxIconGroup* group = AfxFindIcon(id);
    if (!group)
        return nullptr;
    auto icon = std::make_unique<AfxIcon>();
    for (const AfxImage16& image : group->images) {
        const QPixmap pixmap = QPixmap::fromImage(AfxImageToQt(image));
        icon->icon.addPixmap(pixmap);
        // The first image is used until a 32-pixel-wide one turns up, and the last such image
        // wins.
        if (image.width == 32 || icon->large.isNull())
            icon->large = pixmap;
    }
    return (loaded[id] = std::move(icon)).get();
}
