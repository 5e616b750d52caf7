#include "platform/ui/FontConfigLoader.hpp"

#ifdef TIDEMARK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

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

} // namespace tidemark
