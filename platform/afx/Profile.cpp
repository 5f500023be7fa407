#include "Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <cstdlib>

namespace {

QString Key(LPCTSTR section, LPCTSTR entry)
{
    return QString::fromUtf8(section) + '/' + QString::fromUtf8(entry);
}

QString ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return QString::fromUtf8(xdg);
    return QDir::homePath() + "/.config";
}

}  // namespace

CString AfxProfilePath(const CString& appName)
{
    return CString((ConfigHome() + '/' + QString::fromStdString(appName.str()) + ".INI").toStdString());
}

CString AfxReadProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    QSettings settings(QString::fromStdString(path.str()), QSettings::IniFormat);
    const QVariant value = settings.value(Key(section, entry));
    if (!value.isValid())
        return CString(defaultValue);
    return CString(value.toString().toStdString());
}

int AfxReadProfileInt(const CString& path, LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    QSettings settings(QString::fromStdString(path.str()), QSettings::IniFormat);
    const QVariant value = settings.value(Key(section, entry));
    if (!value.isValid())
        return defaultValue;
    // As the platform reads a profile integer: the leading decimal digits, 0 when there are none.
    const std::string text = value.toString().toStdString();
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

BOOL AfxWriteProfileString(const CString& path, LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path.str())).absolutePath());
    QSettings settings(QString::fromStdString(path.str()), QSettings::IniFormat);
    settings.setValue(Key(section, entry), QString::fromUtf8(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}
