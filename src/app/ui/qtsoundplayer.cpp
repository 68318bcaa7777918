#include "app/ui/qtsoundplayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUrl>

namespace {

// Qt Multimedia loads a sample on a worker thread; freeing or re-sourcing the effect while
// that load runs corrupts its heap. Let a pending load settle first (bounded).
void WaitWhileLoading(const QSoundEffect& effect)
{
    const QDeadlineTimer deadline(2000);
    while (effect.status() == QSoundEffect::Loading && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

} // namespace

QtSoundPlayer::QtSoundPlayer()
{
    effect_.setLoopCount(1);
}

QtSoundPlayer::~QtSoundPlayer()
{
    WaitWhileLoading(effect_);
    effect_.stop();
}

void QtSoundPlayer::Play(const QString& waveFile)
{
    WaitWhileLoading(effect_);
    effect_.stop();
    effect_.setSource(QUrl::fromLocalFile(waveFile));
    effect_.play();
}

QString QtSoundPlayer::CurrentFile() const
{
    return effect_.source().toLocalFile();
}
