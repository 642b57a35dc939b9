// The settings object the application owns for the whole run.
#include "shell/app_settings.h"

#include "imaging/retinex_directories.h"

#include <cstdlib>

AppSettings::AppSettings()
{
    m_ProgramSettings.Read();
}

AppSettings::~AppSettings()
{
    m_ProgramSettings.Write();
}

wxString AppSettings::GetRegistryRetinexHome() const
{
    return wxString::FromUTF8(
        lumenade::ToolDirectoryFromSetting(m_ProgramSettings.m_RetinexHome.utf8_string()));
}

wxString AppSettings::GetRetinexHome() const
{
    const std::string user = lumenade::UserWorkingDirectory();
    const std::string dir = lumenade::RetinexWorkingDirectory(
        std::getenv("RETINEXHOME"), GetRegistryRetinexHome().utf8_string(), user);
    // The user's own folder is made on first use, private to the user.
    if (dir == user)
        lumenade::MakePrivateDirectories(dir);
    return wxString::FromUTF8(dir);
}

wxString AppSettings::GetRetinexRcPath() const
{
    return GetRetinexHome() + "retinex.rc";
}
