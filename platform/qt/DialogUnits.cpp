#include "DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace {

int MulDiv(int value, int numerator, int denominator)
{
    // Rounded to nearest, as the platform's conversion rounds.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The average width the platform measures: the 52 Latin letters, halved with rounding up.
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    return QRect(MulDiv(x, m_baseX, 4), MulDiv(y, m_baseY, 8), MulDiv(cx, m_baseX, 4), MulDiv(cy, m_baseY, 8));
}

QFont DialogFont()
{
    QFont font(QFontDatabase::hasFamily("DejaVu Sans") ? "DejaVu Sans" : "Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}
