#pragma once

// How one exchange with the hand control ended, so that the caller knows why it failed and not
// only that it did. Never to be dropped: a failed write or an unanswered command changes what the
// caller may do next.
enum class [[nodiscard]] LinkOutcome{
    Answered,    // the awaited reply came; for what awaits none, every byte went out
    NoReply,     // no "#" within the time-out of the last attempt (or the port took nothing)
    WrongReply,  // a "#" came, but the reply before it had the wrong length or was not hex
    LineLost,    // the line went away (cable pulled, adapter unplugged): nobody can answer
    Stopped,     // the port was closed, before the exchange or while it waited
};
