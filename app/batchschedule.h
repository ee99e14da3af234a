#pragma once

#include "checkers/answers.h"

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

// When a batch run asks which checker about which address. The addresses
// are taken into a window of at most `jobs` of them, in input order; an
// address leaves the window only when it is done and every address before
// it has left, so that the results are printed in input order with no more
// than `jobs` of them held. Each service is asked no sooner than its
// spacing after its previous request started, and once a service is
// blocked (it rate-limited the run) it is asked nothing more: the runner
// reports those requests as rate-limited without sending them. Times are
// given by the caller, so that this is a pure state machine.
namespace Batch {

// The window of addresses, what each service was asked, and when.
class Scheduler
{
public:
    using Duration = std::chrono::milliseconds;

    Scheduler(int jobs, const Checkers::PerService<Duration> &spacing);

    // Whether another address may be taken in now.
    bool hasRoom() const;
    void admit(qint64 number);

    struct Step {
        qint64 number;
        Checkers::Service service;
        bool ask; // false: the service is blocked; report it rate-limited without asking
    };
    // What to do now, marking it done from the scheduler's side: the
    // requests that may start at `now`, and the blocked ones.
    std::vector<Step> due(Duration now);
    // When due() will have a request to start, when one waits for its
    // spacing; nothing when none waits, or all wait for answers.
    std::optional<Duration> nextDue() const;

    // The answer to a request that due() started.
    void finished(qint64 number, Checkers::Service service, bool rateLimited);
    bool isBlocked(Checkers::Service service) const { return m_blocked[service]; }

    // The first address of the window, once both of its services are done;
    // it leaves the window.
    std::optional<qint64> takeDone();

    // No more addresses and no more requests: the requests started are left
    // to be cancelled. Returns the addresses done so far, in input order;
    // the window is emptied.
    std::vector<qint64> stop();
    bool isStopped() const { return m_stopped; }

    bool isEmpty() const { return m_window.empty(); }
    int inFlight(Checkers::Service service) const { return m_inFlight[service]; }

private:
    enum class State { Waiting, Asked, Done };
    struct Slot {
        qint64 number;
        Checkers::PerService<State> states;
    };

    Slot *find(qint64 number);

    int m_jobs;
    Checkers::PerService<Duration> m_spacing;
    Checkers::PerService<std::optional<Duration>> m_lastStart;
    Checkers::PerService<bool> m_blocked;
    Checkers::PerService<int> m_inFlight;
    std::deque<Slot> m_window;
    bool m_stopped = false;
};

} // namespace Batch
