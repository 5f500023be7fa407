// A fresh folder under $TMPDIR for one test, removed with everything in it afterwards.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

inline std::filesystem::path Utf8Path(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8(const std::u8string& text)
{
    return std::string(text.begin(), text.end());
}

class ScratchDir {
public:
    ScratchDir()
    {
#ifdef _WIN32
        // The system's temporary folder; a name nobody has taken yet, tried until one is free.
        static unsigned counter = 0;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (;;) {
            m_path = std::filesystem::temp_directory_path() /
                     ("kovra-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
            if (std::filesystem::create_directory(m_path))
                return;
        }
#else
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovra-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
#endif
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const
    {
        return m_path;
    }
    // Paths are UTF-8 text, as the program holds them, on Windows too (where a narrow path would
    // be read in the ANSI code page).
    std::string operator/(std::string_view name) const
    {
        return Utf8((m_path / Utf8Path(name)).u8string());
    }

private:
    std::filesystem::path m_path;
};

inline void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(Utf8Path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
