/*
 * Fetches the bulletin and then the version file through one WebFetcher, each step started from
 * the previous fetch's callback. Start sets running_ and starts one clock, and TimeLeft gives
 * every fetch what is left of the single time limit. Each outcome the callbacks handle ends in
 * Finish, which clears running_ and calls the finished hook, so a new Start does something only
 * after that.
 */
#include "app/updatenotice.h"

#include "foundation/releasedate.h"
#include "services/webfetcher.h"

#include <algorithm>

UpdateNotice::UpdateNotice(WebFetcher& fetcher, QUrl server, QDate programDate, Hooks hooks, int timeLimitMs)
    : fetcher_(fetcher), server_(std::move(server)), programDate_(programDate), hooks_(std::move(hooks)),
      timeLimitMs_(timeLimitMs)
{
}

int UpdateNotice::TimeLeft() const
{
    // Never below 1 ms, so a late second fetch still gets a positive limit: with a limit of 20000
    // and 18500 ms elapsed it gets 1500, and with 25000 elapsed it gets 1.
    return std::max(1, timeLimitMs_ - static_cast<int>(clock_.elapsed()));
}

void UpdateNotice::Start()
{
    // A Start while a check runs does nothing.
    if (running_)
        return;
    running_ = true;
    clock_.start();
    fetcher_.Fetch(Bulletin::FileUrl(server_, Bulletin::kBulletinPath), Bulletin::kMaxBytes, TimeLeft(),
                   [this](const WebFetcher::Result& r) {
                       if (r.ok)
                           OnBulletin(r.body);
                       else
                           Finish();
                   });
}

void UpdateNotice::OnBulletin(const QByteArray& body)
{
    const QString text = Bulletin::Decode(body);
    // The bulletin is shown whether or not it carries a date; an undated one ends the check
    // without fetching the version file.
    if (hooks_.showBulletin)
        hooks_.showBulletin(text);
    const std::optional<QDateTime> date = Bulletin::FirstLineDate(text);
    if (!date) {
        Finish();
        return;
    }
    const QDate today = hooks_.today ? hooks_.today() : QDate::currentDate();
    if (hooks_.showTag)
        hooks_.showTag(Bulletin::TagFor(date->date(), today));
    fetcher_.Fetch(Bulletin::FileUrl(server_, Bulletin::kVersionPath), Bulletin::kMaxBytes, TimeLeft(),
                   [this](const WebFetcher::Result& r) {
                       if (r.ok)
                           OnVersion(r.body);
                       else
                           Finish();
                   });
}

void UpdateNotice::OnVersion(const QByteArray& body)
{
    const QString text = Bulletin::Decode(body);
    // Only the first line counts, trimmed; it is kept for VersionLine() even when it is not a
    // date.
    versionLine_ = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    const std::optional<QDateTime> release = ReleaseDate::Parse(versionLine_);
    // The question is asked after the check has ended, so it never waits on the network.
    const bool newer = release && ReleaseDate::IsNewer(*release, programDate_);
    Finish();
    // An empty line offers nothing; any other line was meant to be a date.
    if (!release && !versionLine_.isEmpty() && hooks_.versionUnreadable)
        hooks_.versionUnreadable(versionLine_);
    if (newer && hooks_.askUpdate && hooks_.askUpdate() && hooks_.startUpdater)
        hooks_.startUpdater();
}

void UpdateNotice::Finish()
{
    running_ = false;
    if (hooks_.finished)
        hooks_.finished();
}
