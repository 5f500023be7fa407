// Dialog units to pixels, by the dialog font's base units: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height.
#pragma once

#include <QFont>
#include <QRect>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    QRect ToPixels(int x, int y, int cx, int cy) const;

private:
    int m_baseX;
    int m_baseY;
};

// The font every dialog uses: a sans face with Cyrillic letters, 8 points.
QFont DialogFont();
