// The settings object the application owns for the whole run.
#include "shell/app_settings.h"

#include "shell/retinex_directories.h"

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
    return wxString::FromUTF8(lumenade::RetinexWorkingDirectory(
        std::getenv("RETINEXHOME"), GetRegistryRetinexHome().utf8_string()));
}

wxString AppSettings::GetRetinexRcPath() const
{
    return GetRetinexHome() + "retinex.rc";
}
