/*
 * Parses file-dialog filter strings into named pattern lists and tests file names against those
 * patterns. Before matching, both the name and each pattern are case-folded to UCS-4, so case
 * never counts. A backtracking glob that remembers one star does the matching.
 */
#include "FileFilter.h"

#include <QChar>

#include <vector>

namespace {

std::vector<char32_t> Folded(const QString& text)
{
    std::vector<char32_t> folded;
    for (char32_t ch : text.toUcs4())
        folded.push_back(QChar::toCaseFolded(ch));
    return folded;
}

// Glob matching with one remembered star: on a mismatch the last '*' takes one more character.
bool Matches(const std::vector<char32_t>& name, const std::vector<char32_t>& pattern)
{
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = pattern.size();
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != pattern.size()) {
            // For "ab.c" against "*.c", the star first takes nothing. The '.' then fails on 'a'
            // and on 'b', so the star takes more each time, until '.' meets '.' and 'c' meets 'c'.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

}  // namespace

QList<FileFilter> ParseFileFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QList<FileFilter> filters;
    // "Text|*.txt|" splits into "Text", "*.txt" and "", so it gives one entry. A name with no
    // pattern part after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        FileFilter entry{parts[i], {}};
        for (const QString& pattern : parts[i + 1].split(u';')) {
            // Patterns are trimmed, and blank ones are skipped.
            if (!pattern.trimmed().isEmpty())
                entry.patterns << pattern.trimmed();
        }
        filters << entry;
    }
    return filters;
}

bool MatchesFileFilter(const QString& fileName, const QStringList& patterns)
{
    const std::vector<char32_t> name = Folded(fileName);
    for (const QString& pattern : patterns) {
        // A closing ".*" may also match nothing at all: "fw.*" takes "fw", and "*.*" every name.
        if (Matches(name, Folded(pattern)) ||
            (pattern.endsWith(QLatin1String(".*")) && Matches(name, Folded(pattern.chopped(2)))))
            return true;
    }
    return false;
}
