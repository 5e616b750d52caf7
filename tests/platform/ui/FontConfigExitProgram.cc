// A Qt application that ends at once, for FontConfigLoaderTest: with "text" it lays out a line
// first (which loads the font configuration), with "spare" it asks for the configuration to be
// spared as it ends. Fontconfig tells on its standard output what it loads (FC_DEBUG).
#include "platform/ui/FontConfigLoader.hpp"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cstring>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    bool text = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "text") == 0)
            text = true;
        else if (std::strcmp(argv[i], "spare") == 0)
            tidemark::spareFontConfigurationLoadAtExit();
    }
    if (text
        && QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Tide")) <= 0)
        return 3;
    return 0;
}
