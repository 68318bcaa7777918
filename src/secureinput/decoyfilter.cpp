/*
 * Holds characters that may begin the announced run, hands on in order those that cannot, and
 * drops the run once it has wholly arrived.
 */
#include "secureinput/decoyfilter.h"

void DecoyFilter::Expect(const QString& burst, qint64 nowMs)
{
    if (burst.isEmpty())
        return;
    // Appended, so a burst announced before the last one came back is expected right after it; the
    // timeout restarts from the latest.
    expected_ += burst.toLower();
    since_ = nowMs;
}

bool DecoyFilter::Expire(qint64 nowMs)
{
    if (expected_.isEmpty() || nowMs - since_ <= timeoutMs_)
        return false;
    Forget();
    return true;
}

void DecoyFilter::Forget()
{
    expected_.clear();
    held_.clear();
}

DecoyFilter::Characters DecoyFilter::Release()
{
    Characters out;
    out.swap(held_);
    return out;
}

DecoyFilter::Characters DecoyFilter::Arrived(QChar c, qint64 nowMs)
{
    // An expired burst takes the held characters with it, so they are not returned here.
    Expire(nowMs);
    Characters out;
    if (expected_.isEmpty()) {
        out.push_back(c.unicode());
        return out;
    }
    held_.push_back(c.unicode());
    // Whatever cannot be the start of the run is real; the rest waits.
    for (;;) {
        // With "ab" expected, a hold of "ax" sends 'a' and then 'x' out; an empty hold counts as a
        // prefix and ends the loop.
        const auto n = static_cast<qsizetype>(held_.size());
        bool prefix = n <= expected_.size();
        for (qsizetype i = 0; prefix && i < n; ++i)
            prefix = expected_.at(i).unicode() == held_[static_cast<std::size_t>(i)];
        if (prefix) {
            if (n == expected_.size()) // the whole burst came back: drop it
                Forget();
            break;
        }
        out.push_back(held_.front());
        held_.erase(held_.begin());
    }
    return out;
}
