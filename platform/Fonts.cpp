/*
 * Registers the wine Tahoma regular and bold font files with Qt, at most once per process.
 */
#include "Fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace hvq
{

void registerTahoma()
{
    static bool done = false;
    // Later calls return at once, so a file that was missing at the first call is never looked for
    // again.
    if (done)
        return;
    done = true;
    for (const char *file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

} // namespace hvq
