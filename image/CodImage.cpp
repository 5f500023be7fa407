#include "CodImage.h"

#include "platform/crt/Rand.h"

#include <algorithm>

CodKey DrawCodKey()
{
    CodKey key;
    for (BYTE& k : key)
        k = static_cast<BYTE>(crt::rand() & 0xFF);
    return key;
}

std::size_t CodDataLength(std::span<const BYTE> bin)
{
    std::size_t n = bin.size();
    while (n > 0 && bin[n - 1] == 0xFF)
        --n;
    return n;
}

std::vector<BYTE> EncodeCod(std::span<const BYTE> bin, const CodKey& key)
{
    const std::size_t n = CodDataLength(bin);
    std::vector<BYTE> cod(key.begin(), key.end());
    cod.reserve(kCodKeySize + n);
    for (std::size_t j = 0; j < n; ++j)
        cod.push_back(ScrambleByte(bin[j], key, j));
    return cod;
}

std::vector<BYTE> DecodeCod(std::span<const BYTE> cod)
{
    if (cod.size() < kCodKeySize)
        return {};
    CodKey key;
    std::copy_n(cod.begin(), kCodKeySize, key.begin());
    std::vector<BYTE> plain;
    plain.reserve(cod.size() - kCodKeySize);
    for (std::size_t j = 0; j + kCodKeySize < cod.size(); ++j)
        plain.push_back(UnscrambleByte(cod[kCodKeySize + j], key, j));
    return plain;
}
