// The sound module: Qt Multimedia and the audio stack behind it are loaded only when the
// program plays its first sound, not at every start.
#include "app/ui/qtsoundplayer.h"

extern "C" __attribute__((visibility("default"))) SoundPlayer* NorvellaCreateSoundPlayer()
{
    return new QtSoundPlayer();
}
