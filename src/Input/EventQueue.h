#pragma once

#include "Input/InputEvent.h"

#include <deque>
#include <mutex>

namespace Input
{
// A first-in first-out queue of events guarded by its own mutex. Copies share the paths of
// FileDropped events; nothing here deletes them.
class EventQueue
{
public:
    EventQueue() = default;
    EventQueue(const EventQueue& source);
    EventQueue& operator=(const EventQueue& source);

    void Push(const InputEvent& event);
    // An event with only its type set.
    void Push(EventType type);
    // False, leaving `out` alone, when the queue is empty.
    bool TryPop(InputEvent& out);
    void Clear();
    // Exchanges the contents; locks this queue, then `other`.
    void Swap(EventQueue& other);

private:
    std::mutex mutex;
    std::deque<InputEvent> events;
};
} // namespace Input
