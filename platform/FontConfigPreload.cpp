#include "platform/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

TFontConfigPreload::TFontConfigPreload()
{
    try {
        FThread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: the toolkit loads it at its first font, as it would anyway.
    }
}

TFontConfigPreload::~TFontConfigPreload() { Join(); }

void TFontConfigPreload::Join()
{
    if (FThread.joinable())
        FThread.join();
}

void TFontConfigPreload::Discard()
{
    Join();
    FcFini();
}
