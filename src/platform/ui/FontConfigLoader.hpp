#pragma once

#include <thread>

namespace tidemark {

// Loads the desktop's font configuration (fontconfig's files and font caches) on a thread of
// its own, so that it overlaps the connection to the display instead of holding up the first
// window that shows text: Qt loads it on the main thread the first time it lays out text
// (about 4 ms), and, if nothing did so before, as the application ends unless it is spared
// (spareFontConfigurationLoadAtExit).
// Made before the Qt application and waited for once it exists, before any window is made:
// the configuration is then Qt's as if it had loaded it itself, and nothing else touches
// fontconfig meanwhile. Without fontconfig (a build without its headers) it does nothing.
class FontConfigLoader {
public:
    // Starts the load.
    FontConfigLoader();
    // Waits for it (as `wait`).
    ~FontConfigLoader();

    FontConfigLoader(const FontConfigLoader&) = delete;
    FontConfigLoader& operator=(const FontConfigLoader&) = delete;

    // Returns once the configuration is loaded (at once after the first call). Whether it
    // loaded: false when fontconfig failed or is not there; Qt then meets the same problem
    // itself.
    bool wait();

private:
    std::thread m_thread;
    bool m_loaded = false;
    bool m_waited = false;
};

// Has the font configuration that is current as the Qt application ends replaced by an empty
// one, once its windows are gone. Qt destroys the current configuration as it ends, and asking
// fontconfig for it loads it first when nothing has yet (a start at login shows no text): every
// configuration file parsed and every font cache mapped, only to be let go. An empty one costs
// nothing to make; one that was loaded is let go here instead of a moment later. Call once the
// Qt application exists; a second call for the same application does nothing more.
void spareFontConfigurationLoadAtExit();

} // namespace tidemark
