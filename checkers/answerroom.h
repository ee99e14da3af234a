// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

// The memory that the answers being read hold together, shared by every
// engine of the process, so that many requests at once (a run with many
// jobs) stay within a bound however much each server sends. A request holds
// up to ownRoom of its answer freely; to hold more, up to the whole limit,
// it takes one of a few large rooms, and while none is free it reads no
// more (Qt Network, its buffer full, then reads no more from the socket)
// until one is given to it. A large room, once taken, is never waited on,
// so the requests holding one always come to an end. Used on one thread.
namespace Checkers::AnswerRoom {

// What a request holds without asking.
inline constexpr qint64 ownRoom = 256 * 1024;
// How many requests may hold more than ownRoom at once.
inline constexpr int largeRooms = 8;

// Takes a large room for owner, or, when none is free, queues owner: when a
// room is given to it, wake is called from the event loop, in context.
// Returns whether owner holds a room now; asked again while queued, it stays
// queued once.
bool take(const void *owner, QObject *context, std::function<void()> wake);

// Gives owner's room back, or takes it out of the queue.
void release(const void *owner);

// How many large rooms are taken, for tests.
int taken();

} // namespace Checkers::AnswerRoom
