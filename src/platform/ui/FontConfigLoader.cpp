#include "platform/ui/FontConfigLoader.hpp"

#ifdef TIDEMARK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <QCoreApplication>

#include <system_error>

namespace tidemark {

FontConfigLoader::FontConfigLoader()
{
#ifdef TIDEMARK_HAVE_FONTCONFIG
    try {
        // The flag is written here and read only after the join, which orders the two.
        m_thread = std::thread([this] { m_loaded = FcInit() == FcTrue; });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the configuration when it first needs it.
    }
#endif
}

FontConfigLoader::~FontConfigLoader()
{
    wait();
}

bool FontConfigLoader::wait()
{
    if (!m_waited) {
        m_waited = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    return m_loaded;
}

namespace {

// Runs as the Qt application ends, after its windows and before its font database: nothing
// draws text from here on. Where no configuration was loaded, the empty one becomes the one
// Qt finds and destroys; where one was, it is destroyed as it is replaced.
void replaceFontConfigurationWithEmptyOne()
{
#ifdef TIDEMARK_HAVE_FONTCONFIG
    if (FcConfig* empty = FcConfigCreate()) {
        FcConfigSetCurrent(empty); // takes a reference of its own
        FcConfigDestroy(empty);
    }
#endif
}

} // namespace

void spareFontConfigurationLoadAtExit()
{
    // Once per application: its routines are called and forgotten as it ends.
    qRemovePostRoutine(replaceFontConfigurationWithEmptyOne);
    qAddPostRoutine(replaceFontConfigurationWithEmptyOne);
}

} // namespace tidemark
