// The platform's file-dialog filter, "Name|pattern;pattern|Name|pattern|", and its patterns with
// the meaning the original platform gave them: a name is shown as written, and its patterns match
// file names without regard to case, "*" any run of characters, "?" any one, and "*.*" every name,
// dot or not.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct FileFilter {
    QString name;
    QStringList patterns;
};

// The entries of filter in order; the list ends at its first empty name (the closing "|").
QList<FileFilter> ParseFileFilters(const QString& filter);

// Whether fileName matches one of patterns.
bool MatchesFileFilter(const QString& fileName, const QStringList& patterns);
