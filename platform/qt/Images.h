// 16-colour images of the resources as Qt pixmaps and icons.
#pragma once

#include "platform/afx/Resources.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

QImage AfxImageToQt(const AfxImage16& image);
QPixmap AfxBitmapPixmap(UINT bitmapId);  // an empty pixmap when there is no such bitmap

struct AfxIcon {
    QIcon icon;
    QPixmap large;  // the 32 x 32 image, as DrawIcon draws it
};
