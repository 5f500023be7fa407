#include "StatusText.h"

#ifdef _WIN32
#include "platform/afx/SystemWin32.h"
#else
#include <iconv.h>
#endif

#include <bit>
#include <cstdint>

namespace {

// 5/1023 in single precision (bit pattern 3BA0280A); the product is formed in double.
constexpr float kVoltsPerStep = std::bit_cast<float>(std::uint32_t{0x3BA0280A});

constexpr const char* kReadingFormats[4] = {"T1 = %2.1f", "T2 = %2.1f", "T3 = %2.1f", "T4 = %2.1f"};

}  // namespace

CString ReadingText(int n, float value)
{
    CString text;
    text.Format(kReadingFormats[(n - 1) & 3], static_cast<double>(value));
    return text;
}

CString VoltageText(WORD raw)
{
    CString text;
    text.Format("%2.2fV", raw * static_cast<double>(kVoltsPerStep));
    return text;
}

std::array<BOOL, 4> FlagBits(BYTE flags)
{
    return {(flags & 0x80) ? TRUE : FALSE, (flags & 0x40) ? TRUE : FALSE, (flags & 0x20) ? TRUE : FALSE,
            (flags & 0x10) ? TRUE : FALSE};
}

#ifdef _WIN32
CString Cp1251ToUtf8(const std::string& bytes)
{
    return CString(afx_win32::Utf8FromCodePage(1251, bytes));
}
#else
CString Cp1251ToUtf8(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return CString(bytes);
    std::string out(bytes.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            // A byte the code page leaves undefined (0x98) shows as a replacement character.
            ++in;
            --inLeft;
            static constexpr char kReplacement[] = "\xEF\xBF\xBD";
            for (char c : std::string_view(kReplacement, 3)) {
                *outPtr++ = c;
                --outLeft;
            }
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return CString(out);
}
#endif

CString ClockText(int hour, int minute, int second)
{
    CString text;
    text.Format("%.2d:%.2d:%.2d", hour, minute, second);
    return text;
}
