/*
 * Keeps events in a deque behind a mutex, so one thread can push while another pops; the lock is
 * held only within a call, and paths are copied as bare pointers.
 */
#include "Input/EventQueue.h"

namespace Input
{
EventQueue::EventQueue(const EventQueue& source)
{
    std::lock_guard<std::mutex> lockThis(mutex);
    // The mutex is not mutable, so locking a const source takes the cast.
    std::lock_guard<std::mutex> lockSource(const_cast<EventQueue&>(source).mutex);
    events = source.events;
}

EventQueue& EventQueue::operator=(const EventQueue& source)
{
    // Locking one std::mutex twice on the same thread is undefined, so self-assignment leaves
    // first.
    if (this == &source)
        return *this;
    std::lock_guard<std::mutex> lockThis(mutex);
    std::lock_guard<std::mutex> lockSource(const_cast<EventQueue&>(source).mutex);
    events = source.events;
    return *this;
}

void EventQueue::Push(const InputEvent& event)
{
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
}

void EventQueue::Push(EventType type)
{
    InputEvent event;
    event.type = type;
    // This overload takes the lock, so it must not be held here.
    Push(event);
}

bool EventQueue::TryPop(InputEvent& out)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (events.empty())
        return false;
    out = events.front();
    events.pop_front();
    return true;
}

void EventQueue::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Swapping with a temporary also gives up the storage, which clear() may keep.
    std::deque<InputEvent>().swap(events);
}

void EventQueue::Swap(EventQueue& other)
{
    if (this == &other)
        return;
    std::lock_guard<std::mutex> lockThis(mutex);
    std::lock_guard<std::mutex> lockOther(other.mutex);
    events.swap(other.events);
}
} // namespace Input
