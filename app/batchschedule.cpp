/*
 * Turns a window of addresses and the caller's clock into requests to start, with one slot for
 * each address and, in it, a state for each service that goes from Waiting through Asked to Done.
 * The caller admits numbers while there is room, starts what due() hands out, reports each answer
 * to finished() and collects finished addresses from the front. A blocked service skips Asked, and
 * stop() ends the run for good.
 */
#include "batchschedule.h"

#include <algorithm>

namespace Batch {

using Checkers::Service;
using Checkers::services;

// At least one job is kept: with zero, hasRoom() would stay false and nothing could start.
Scheduler::Scheduler(int jobs, const Checkers::PerService<Duration> &spacing)
    : m_jobs(std::max(jobs, 1))
    , m_spacing(spacing)
{
}

bool Scheduler::hasRoom() const
{
    return !m_stopped && int(m_window.size()) < m_jobs;
}

void Scheduler::admit(qint64 number)
{
    m_window.push_back({number, {}});
}

std::vector<Scheduler::Step> Scheduler::due(Duration now)
{
    std::vector<Step> steps;
    if (m_stopped)
        return steps;
    for (const Service service : services) {
        for (Slot &slot : m_window) {
            State &state = slot.states[service];
            if (state != State::Waiting)
                continue;
            // Tested before the spacing and the jobs, so that what waits for a blocked service is
            // closed at once.
            if (m_blocked[service]) {
                state = State::Done;
                steps.push_back({slot.number, service, false});
                continue;
            }
            // Later slots would meet the same limit, so the scan of this service ends. With a
            // spacing of 4000 ms and a last start at 1000, a call at 4999 starts nothing; one at
            // 5000 starts a single request, as the next slot then sees 5000 as the last start.
            const std::optional<Duration> last = m_lastStart[service];
            if (m_inFlight[service] >= m_jobs || (last && now < *last + m_spacing[service]))
                break;
            state = State::Asked;
            m_lastStart[service] = now;
            ++m_inFlight[service];
            steps.push_back({slot.number, service, true});
        }
    }
    return steps;
}

std::optional<Scheduler::Duration> Scheduler::nextDue() const
{
    if (m_stopped)
        return std::nullopt;
    std::optional<Duration> next;
    for (const Service service : services) {
        const bool waiting = std::any_of(m_window.begin(), m_window.end(),
                                         [service](const Slot &slot) { return slot.states[service] == State::Waiting; });
        if (!waiting || m_blocked[service] || m_inFlight[service] >= m_jobs || !m_lastStart[service])
            continue;
        const Duration at = *m_lastStart[service] + m_spacing[service];
        next = std::min(next.value_or(at), at);
    }
    return next;
}

void Scheduler::finished(qint64 number, Service service, bool rateLimited)
{
    // After stop() the window is empty, so a late answer finds no slot and cannot take m_inFlight
    // below zero.
    Slot *slot = find(number);
    if (!slot || slot->states[service] != State::Asked)
        return;
    slot->states[service] = State::Done;
    --m_inFlight[service];
    if (rateLimited)
        m_blocked[service] = true;
}

std::optional<qint64> Scheduler::takeDone()
{
    if (m_window.empty())
        return std::nullopt;
    const Slot &first = m_window.front();
    for (const Service service : services) {
        if (first.states[service] != State::Done)
            return std::nullopt;
    }
    const qint64 number = first.number;
    m_window.pop_front();
    return number;
}

std::vector<qint64> Scheduler::stop()
{
    m_stopped = true;
    std::vector<qint64> done;
    for (const Slot &slot : m_window) {
        if (std::all_of(services.begin(), services.end(),
                        [&slot](Service service) { return slot.states[service] == State::Done; }))
            done.push_back(slot.number);
    }
    m_window.clear();
    m_inFlight = {};
    return done;
}

Scheduler::Slot *Scheduler::find(qint64 number)
{
    const auto at = std::find_if(m_window.begin(), m_window.end(),
                                 [number](const Slot &slot) { return slot.number == number; });
    return at == m_window.end() ? nullptr : &*at;
}

} // namespace Batch
