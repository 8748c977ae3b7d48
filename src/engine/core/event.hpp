#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// Identifies one subscription; 0 is never issued.
using Subscription = std::uint64_t;

namespace detail {

// Tokens are unique across all events, so a token handed to the wrong event removes nothing.
inline Subscription nextSubscription() {
    static std::atomic<Subscription> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Small trivially copyable arguments travel by value, anything else by const reference, so a raise
// copies an argument only where a listener takes it by value.
template <class T>
using EventParam = std::conditional_t<std::is_reference_v<T> || (std::is_trivially_copyable_v<T> &&
                                                                 sizeof(T) <= 2 * sizeof(void*)),
                                      T, const T&>;

// Who a member-function listener is, so it can be removed by (object, method) later.
struct ListenerIdentity {
    const void* object = nullptr;
    const void* methodType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};

    bool operator==(const ListenerIdentity&) const = default;
};

// One address per member-pointer type: equal bytes of different pointer types must not match.
template <class M>
inline constexpr char kMethodTypeTag = 0;

template <class M>
ListenerIdentity memberIdentity(const void* object, M method) {
    static_assert(sizeof(M) <= sizeof(ListenerIdentity::method), "member pointer too large");
    ListenerIdentity identity;
    identity.object = object;
    identity.methodType = &kMethodTypeTag<M>;
    std::memcpy(identity.method.data(), &method, sizeof(M));
    return identity;
}

template <class... Args>
struct ListenerEntry {
    std::function<void(Args...)> call;
    Subscription id = 0;
    ListenerIdentity identity;
};

template <class... Args>
using ListenerList = std::vector<ListenerEntry<Args...>>;

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

template <class... Args>
std::size_t indexOf(const ListenerList<Args...>& list, Subscription id) {
    if (id == 0) {
        return kNotFound;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id) {
            return i;
        }
    }
    return kNotFound;
}

// Like removing from a C# delegate: the most recent matching subscription goes first.
template <class... Args>
std::size_t lastIndexOf(const ListenerList<Args...>& list, const ListenerIdentity& identity) {
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i].identity == identity) {
            return i;
        }
    }
    return kNotFound;
}

template <class T, class... Args>
std::function<void(Args...)> bindMember(T* object, void (T::*method)(Args...)) {
    return [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); };
}

template <class T, class... Args>
std::function<void(Args...)> bindMember(const T* object, void (T::*method)(Args...) const) {
    return [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); };
}

// The subscription calls both events share; Derived supplies add(listener, identity) and
// removeLast(identity).
template <class Derived, class... Args>
class EventFront {
  public:
    using Listener = std::function<void(Args...)>;

    // Returns 0 (and subscribes nothing) for an empty function.
    Subscription subscribe(Listener listener) {
        if (!listener) {
            return 0;
        }
        return derived().add(std::move(listener), {});
    }

    template <class T>
    Subscription subscribe(T* object, void (T::*method)(Args...)) {
        if (object == nullptr || method == nullptr) {
            return 0;
        }
        return derived().add(bindMember(object, method), memberIdentity(object, method));
    }

    template <class T>
    Subscription subscribe(const T* object, void (T::*method)(Args...) const) {
        if (object == nullptr || method == nullptr) {
            return 0;
        }
        return derived().add(bindMember(object, method), memberIdentity(object, method));
    }

    // The latest subscription of that member of that object.
    template <class T>
    bool unsubscribe(T* object, void (T::*method)(Args...)) {
        return derived().removeLast(memberIdentity(object, method));
    }

    template <class T>
    bool unsubscribe(const T* object, void (T::*method)(Args...) const) {
        return derived().removeLast(memberIdentity(object, method));
    }

  private:
    Derived& derived() { return static_cast<Derived&>(*this); }
};

}  // namespace detail

// Single-threaded event. Listeners run synchronously in subscription order; a raise walks the list
// as it was when the raise began. An event must outlive its own raises.
template <class... Args>
class Event : public detail::EventFront<Event<Args...>, Args...> {
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "every listener sees the same argument, so it cannot be an rvalue reference");

  public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    ~Event() = default;

    // Listeners belong to the object that subscribed them, never to a copy of it.
    Event(const Event&) noexcept {}
    Event& operator=(const Event& other) {
        if (this != &other) {
            clear();
        }
        return *this;
    }

    Event(Event&& other) noexcept : listeners_(other.takeListeners()) {}
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            clear();
            listeners_ = other.takeListeners();
        }
        return *this;
    }

    using detail::EventFront<Event, Args...>::subscribe;
    using detail::EventFront<Event, Args...>::unsubscribe;

    bool unsubscribe(Subscription id) { return eraseAt(detail::indexOf(listeners_, id)); }

    void raise(detail::EventParam<Args>... args) const {
        if (listeners_.empty()) {
            return;
        }
        // The entries are read through local pointers: edits made by listeners go to a copy, and
        // the buffer walked here stays alive in retired_ until the outermost raise ends.
        const Entry* entry = std::to_address(listeners_.begin());
        const Entry* const end = std::to_address(listeners_.end());
        RaiseScope scope(*this);
        for (; entry != end; ++entry) {
            entry->call(args...);
        }
    }

    void operator()(detail::EventParam<Args>... args) const { raise(args...); }

    bool empty() const { return listeners_.empty(); }
    std::size_t size() const { return listeners_.size(); }

    void clear() {
        if (listeners_.empty()) {
            return;
        }
        if (depth_ > 0) {
            retired_.push_back(std::move(listeners_));
            listeners_.clear();
            return;
        }
        // Destroyed after the member is empty, in case a listener's captures touch this event.
        List old = std::move(listeners_);
        listeners_.clear();
    }

  private:
    using Entry = detail::ListenerEntry<Args...>;
    using List = detail::ListenerList<Args...>;

    class RaiseScope {
      public:
        explicit RaiseScope(const Event& event) : event_(event) { ++event_.depth_; }
        ~RaiseScope() {
            if (--event_.depth_ == 0 && !event_.retired_.empty()) {
                event_.releaseRetired();
            }
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;

      private:
        const Event& event_;
    };

    // Kept out of line so that the common raise, with nothing retired, stays small enough to
    // inline.
    [[gnu::noinline]] void releaseRetired() const {
        // Destroyed after the member is empty, in case a listener's captures touch this event.
        std::vector<List> old = std::move(retired_);
        retired_.clear();
    }

    friend class detail::EventFront<Event, Args...>;

    bool removeLast(const detail::ListenerIdentity& identity) {
        return eraseAt(detail::lastIndexOf(listeners_, identity));
    }

    Subscription add(Listener listener, const detail::ListenerIdentity& identity) {
        List& list = writableList();
        const Subscription id = detail::nextSubscription();
        list.push_back(Entry{std::move(listener), id, identity});
        return id;
    }

    bool eraseAt(std::size_t index) {
        if (index == detail::kNotFound) {
            return false;
        }
        List& list = writableList();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }

    // Copy-on-write while raising: the running raises keep the list they started with.
    List& writableList() {
        if (depth_ > 0) {
            List copy = listeners_;
            retired_.push_back(std::move(listeners_));
            listeners_ = std::move(copy);
        }
        return listeners_;
    }

    List takeListeners() {
        if (depth_ == 0) {
            return std::exchange(listeners_, List{});
        }
        List copy = listeners_;
        clear();
        return copy;
    }

    List listeners_;
    mutable std::vector<List> retired_;  // lists replaced during the current raise
    mutable std::uint32_t depth_ = 0;    // raises of this event in progress
};

// Event that may be subscribed to, unsubscribed from and raised on any thread, without a mutex.
// The listener list is an immutable snapshot; an edit builds a new one and installs it with a
// compare-and-swap. Replaced snapshots are freed once no raise or edit is in progress, by the
// thread that finishes last (so captured state of removed listeners may be destroyed on any
// thread). Copying and moving are not safe against concurrent use of the source.
template <class... Args>
class ConcurrentEvent : public detail::EventFront<ConcurrentEvent<Args...>, Args...> {
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "every listener sees the same argument, so it cannot be an rvalue reference");

  public:
    using Listener = std::function<void(Args...)>;

    ConcurrentEvent() = default;
    ~ConcurrentEvent() {
        delete current_.load(std::memory_order_acquire);
        deleteChain(retired_.load(std::memory_order_acquire));
    }

    // Listeners belong to the object that subscribed them, never to a copy of it.
    ConcurrentEvent(const ConcurrentEvent&) noexcept {}
    ConcurrentEvent& operator=(const ConcurrentEvent& other) {
        if (this != &other) {
            clear();
        }
        return *this;
    }

    ConcurrentEvent(ConcurrentEvent&& other) noexcept : current_(other.takeSnapshot()) {}
    ConcurrentEvent& operator=(ConcurrentEvent&& other) noexcept {
        if (this != &other) {
            Snapshot* taken = other.takeSnapshot();
            ReadScope scope(*this);
            retire(current_.exchange(taken, std::memory_order_seq_cst));
        }
        return *this;
    }

    using detail::EventFront<ConcurrentEvent, Args...>::subscribe;
    using detail::EventFront<ConcurrentEvent, Args...>::unsubscribe;

    bool unsubscribe(Subscription id) {
        return edit([id](List& list) { return eraseAt(list, detail::indexOf(list, id)); });
    }

    void raise(detail::EventParam<Args>... args) const {
        if (current_.load(std::memory_order_relaxed) == nullptr) {
            return;
        }
        ReadScope scope(*this);
        const Snapshot* snapshot = current_.load(std::memory_order_seq_cst);
        if (snapshot == nullptr) {
            return;
        }
        for (const Entry& entry : snapshot->entries) {
            entry.call(args...);
        }
    }

    void operator()(detail::EventParam<Args>... args) const { raise(args...); }

    bool empty() const { return current_.load(std::memory_order_acquire) == nullptr; }

    std::size_t size() const {
        ReadScope scope(*this);
        const Snapshot* snapshot = current_.load(std::memory_order_seq_cst);
        return snapshot == nullptr ? 0 : snapshot->entries.size();
    }

    void clear() {
        ReadScope scope(*this);
        retire(current_.exchange(nullptr, std::memory_order_seq_cst));
    }

  private:
    using Entry = detail::ListenerEntry<Args...>;
    using List = detail::ListenerList<Args...>;

    struct Snapshot {
        explicit Snapshot(List list) : entries(std::move(list)) {}
        List entries;  // never empty: no listeners is a null snapshot
        Snapshot* nextRetired = nullptr;
    };

    // Raises and edits announce themselves here; a retired snapshot may be read only by those that
    // announced themselves before it was replaced, so it is freed when the count drops to zero.
    class ReadScope {
      public:
        explicit ReadScope(const ConcurrentEvent& event) : event_(event) {
            event_.readers_.fetch_add(1, std::memory_order_seq_cst);
        }
        ~ReadScope() {
            if (event_.readers_.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
                event_.retired_.load(std::memory_order_seq_cst) != nullptr) {
                event_.reclaim();
            }
        }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

      private:
        const ConcurrentEvent& event_;
    };

    static bool eraseAt(List& list, std::size_t index) {
        if (index == detail::kNotFound) {
            return false;
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }

    friend class detail::EventFront<ConcurrentEvent, Args...>;

    Subscription add(Listener listener, const detail::ListenerIdentity& identity) {
        const Subscription id = detail::nextSubscription();
        edit([&](List& list) {
            list.push_back(Entry{listener, id, identity});
            return true;
        });
        return id;
    }

    bool removeLast(const detail::ListenerIdentity& identity) {
        return edit(
            [&identity](List& list) { return eraseAt(list, detail::lastIndexOf(list, identity)); });
    }

    // Builds the edited list from the current snapshot and installs it; retries when another
    // thread installed a snapshot in between. `change` returns false when there is nothing to do.
    template <class Change>
    bool edit(Change change) {
        ReadScope scope(*this);
        Snapshot* expected = current_.load(std::memory_order_seq_cst);
        for (;;) {
            List list = expected == nullptr ? List{} : expected->entries;
            if (!change(list)) {
                return false;
            }
            std::unique_ptr<Snapshot> next;
            if (!list.empty()) {
                next = std::make_unique<Snapshot>(std::move(list));
            }
            if (current_.compare_exchange_weak(expected, next.get(), std::memory_order_seq_cst,
                                               std::memory_order_seq_cst)) {
                next.release();
                retire(expected);
                return true;
            }
        }
    }

    // Caller holds a ReadScope, whose end frees the snapshot if nobody else is reading.
    void retire(Snapshot* snapshot) const {
        if (snapshot != nullptr) {
            snapshot->nextRetired = nullptr;
            pushRetired(snapshot, snapshot);
        }
    }

    void pushRetired(Snapshot* first, Snapshot* last) const {
        Snapshot* head = retired_.load(std::memory_order_seq_cst);
        do {
            last->nextRetired = head;
        } while (!retired_.compare_exchange_weak(head, first, std::memory_order_seq_cst,
                                                 std::memory_order_seq_cst));
    }

    void reclaim() const {
        for (;;) {
            Snapshot* chain = retired_.exchange(nullptr, std::memory_order_seq_cst);
            if (chain == nullptr) {
                return;
            }
            // Everything in the chain was replaced before it was taken; with no reader now, none
            // that could still hold one of them remains.
            if (readers_.load(std::memory_order_seq_cst) == 0) {
                deleteChain(chain);
                return;
            }
            Snapshot* last = chain;
            while (last->nextRetired != nullptr) {
                last = last->nextRetired;
            }
            pushRetired(chain, last);
            // A reader that left while the chain was out saw nothing to free; try again for it.
            if (readers_.load(std::memory_order_seq_cst) != 0) {
                return;
            }
        }
    }

    static void deleteChain(Snapshot* chain) {
        while (chain != nullptr) {
            Snapshot* next = chain->nextRetired;
            delete chain;
            chain = next;
        }
    }

    Snapshot* takeSnapshot() {
        if (readers_.load(std::memory_order_seq_cst) == 0) {
            return current_.exchange(nullptr, std::memory_order_seq_cst);
        }
        // Moved from inside one of its own raises: that raise keeps its snapshot, we take a copy.
        Snapshot* copy = nullptr;
        {
            ReadScope scope(*this);
            const Snapshot* snapshot = current_.load(std::memory_order_seq_cst);
            if (snapshot != nullptr) {
                copy = new Snapshot(snapshot->entries);
            }
        }
        clear();
        return copy;
    }

    std::atomic<Snapshot*> current_{nullptr};
    mutable std::atomic<Snapshot*> retired_{nullptr};
    mutable std::atomic<std::size_t> readers_{0};
};

}  // namespace engine
