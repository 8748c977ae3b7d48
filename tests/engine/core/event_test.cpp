/*
 * Pins down what listeners can rely on when they subscribe to an event, leave it, or change it
 * while it is being raised. Typed suites run the same tests on Event and ConcurrentEvent, so a
 * difference in behaviour between the two shows up as a failure for one type. The rule behind many
 * of the tests is that a raise works through the listeners present when it started, and edits show
 * from the next raise on. Listeners are removed by the token from subscribing or by object and
 * method, and they follow an event when it is moved but not when it is copied. The final test uses
 * threads and covers ConcurrentEvent alone.
 */
#include "engine/core/event.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Both kinds of event promise the same single-threaded behaviour.
template <class E>
class EventBehaviour : public ::testing::Test {};

using EventKinds = ::testing::Types<Event<int>, ConcurrentEvent<int>>;
// Must come before the TYPED_TESTs of this suite; each of them is then run once for each type in
// EventKinds, as TypeParam.
TYPED_TEST_SUITE(EventBehaviour, EventKinds);

// Serves as the listening object for member subscriptions. Each call leaves a letter and its
// argument, so onA(1) records "a1" and the order across methods can be checked.
struct Recorder {
    std::vector<std::string> calls;

    void onA(int value) { calls.push_back("a" + std::to_string(value)); }
    void onB(int value) { calls.push_back("b" + std::to_string(value)); }
    void onConst(int value) const { constCalls.push_back(value); }

    // Mutable so that onConst can record on a const Recorder, which the const listener test needs.
    mutable std::vector<int> constCalls;
};

TYPED_TEST(EventBehaviour, ListenersRunInSubscriptionOrderWithTheArgument) {
    TypeParam event;
    std::vector<std::string> calls;
    for (const char* name : {"first", "second", "third"}) {
        // The name is captured by value because the loop variable changes, while calls is shared
        // by reference among the three listeners.
        event.subscribe([&calls, name](int v) { calls.push_back(name + std::to_string(v)); });
    }
    event.raise(7);
    // The call operator must do the same as raise().
    event(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"first7", "second7", "third7", "first8", "second8",
                                               "third8"}));
}

TYPED_TEST(EventBehaviour, RaisingWithoutListenersDoesNothing) {
    TypeParam event;
    event.raise(1);
    EXPECT_TRUE(event.empty());

    // The listener fails the test if it is ever run, so the raise after the removal checks that
    // the event really let go of it.
    const Subscription token = event.subscribe([](int) { FAIL() << "removed listener ran"; });
    ASSERT_TRUE(event.unsubscribe(token));
    event.raise(2);
    EXPECT_TRUE(event.empty());
    EXPECT_EQ(event.size(), 0u);
}

TYPED_TEST(EventBehaviour, EmptyListenerOrNullObjectIsNotSubscribed) {
    TypeParam event;
    // A typed null pointer, so that the member overload is chosen and the null is noticed when
    // subscribing, not when raising.
    Recorder* nobody = nullptr;
    // Zero is the token for "not subscribed", which is why real tokens must never be zero.
    EXPECT_EQ(event.subscribe(std::function<void(int)>{}), 0u);
    EXPECT_EQ(event.subscribe(nobody, &Recorder::onA), 0u);
    EXPECT_TRUE(event.empty());
    event.raise(1);
}

TYPED_TEST(EventBehaviour, TokensAreNonZeroAndUniqueAcrossEvents) {
    TypeParam first;
    TypeParam second;
    const Subscription a = first.subscribe([](int) {});
    const Subscription b = second.subscribe([](int) {});
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    // Being unique across events is what lets an event recognise a token from another one as
    // foreign, instead of removing a listener of its own that happens to share the number.
    EXPECT_NE(a, b);

    // A token only means something to the event that issued it.
    EXPECT_FALSE(second.unsubscribe(a));
    EXPECT_FALSE(first.unsubscribe(0));
    EXPECT_TRUE(first.unsubscribe(a));
    // A token works once; using it again finds nothing and returns false.
    EXPECT_FALSE(first.unsubscribe(a));
    EXPECT_EQ(second.size(), 1u);
}

TYPED_TEST(EventBehaviour, UnsubscribeByTokenRemovesOnlyThatListener) {
    TypeParam event;
    std::vector<int> calls;
    event.subscribe([&calls](int) { calls.push_back(1); });
    const Subscription middle = event.subscribe([&calls](int) { calls.push_back(2); });
    event.subscribe([&calls](int) { calls.push_back(3); });

    EXPECT_TRUE(event.unsubscribe(middle));
    event.raise(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TYPED_TEST(EventBehaviour, UnsubscribeByMemberMatchesObjectAndMethod) {
    TypeParam event;
    Recorder first;
    Recorder second;
    event.subscribe(&first, &Recorder::onA);
    event.subscribe(&first, &Recorder::onB);
    event.subscribe(&second, &Recorder::onA);

    // Both parts must match: first's onB shares the object and second's onA shares the method, and
    // both have to stay.
    EXPECT_TRUE(event.unsubscribe(&first, &Recorder::onA));
    EXPECT_FALSE(event.unsubscribe(&first, &Recorder::onA));
    event.raise(1);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"b1"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"a1"}));
}

TYPED_TEST(EventBehaviour, UnsubscribeByMemberRemovesTheLatestDuplicate) {
    TypeParam event;
    Recorder recorder;
    event.subscribe(&recorder, &Recorder::onA);
    // onB stands between the two onA subscriptions to show which one goes. Removing the later one
    // leaves "a1", "b1"; removing the earlier one would give "b1", "a1".
    event.subscribe(&recorder, &Recorder::onB);
    event.subscribe(&recorder, &Recorder::onA);

    ASSERT_TRUE(event.unsubscribe(&recorder, &Recorder::onA));
    event.raise(1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a1", "b1"}));
}

TYPED_TEST(EventBehaviour, ConstMemberListener) {
    TypeParam event;
    const Recorder recorder;
    event.subscribe(&recorder, &Recorder::onConst);
    event.raise(4);
    EXPECT_TRUE(event.unsubscribe(&recorder, &Recorder::onConst));
    event.raise(5);
    EXPECT_EQ(recorder.constCalls, (std::vector<int>{4}));
}

// What the first listener does to the event while it is being raised, and who runs in that raise
// and in the next one.
template <class E>
struct DuringRaiseCase {
    const char* name;
    // Run by the first listener in the middle of a raise, with the event, the tokens of the three
    // listeners in subscription order, and the call log that added listeners write to.
    std::function<void(E&, std::vector<Subscription>&, std::vector<std::string>&)> edit;
    std::vector<std::string> firstRaise;
    std::vector<std::string> secondRaise;
};

TYPED_TEST(EventBehaviour, EditsDuringARaiseTakeEffectAtTheNextRaise) {
    using E = TypeParam;
    const std::vector<DuringRaiseCase<E>> cases = {
        {"subscribe",
         [](E& e, std::vector<Subscription>&, std::vector<std::string>& calls) {
             e.subscribe([&calls](int) { calls.push_back("added"); });
         },
         {"edit", "b", "c"},
         {"edit", "b", "c", "added"}},
        {"unsubscribe a later listener",
         [](E& e, std::vector<Subscription>& tokens, std::vector<std::string>&) {
             // Index 1 is "b", whose turn has not come yet; it still runs in this raise and is
             // missing only from the next.
             e.unsubscribe(tokens[1]);
         },
         {"edit", "b", "c"},
         {"edit", "c"}},
        {"unsubscribe itself",
         [](E& e, std::vector<Subscription>& tokens, std::vector<std::string>&) {
             // Index 0 is the listener that is running at this moment, so its callable has to
             // outlive its own removal.
             e.unsubscribe(tokens[0]);
         },
         {"edit", "b", "c"},
         {"b", "c"}},
        {"clear",
         [](E& e, std::vector<Subscription>&, std::vector<std::string>&) { e.clear(); },
         {"edit", "b", "c"},
         {}},
        {"clear then subscribe",
         [](E& e, std::vector<Subscription>&, std::vector<std::string>& calls) {
             // The new listener must neither run in the current raise nor be swept away by the
             // clear before it, so the second raise runs it alone.
             e.clear();
             e.subscribe([&calls](int) { calls.push_back("added"); });
         },
         {"edit", "b", "c"},
         {"added"}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        E event;
        std::vector<std::string> calls;
        std::vector<Subscription> tokens;
        // Limits the edit to the first raise. Without it the second raise would edit again, and
        // the subscribe case would add another listener.
        bool edited = false;
        // Captures tokens by reference, since this listener's own token and the two after it are
        // stored only once the lambda exists; by the time of the raise the three are in place.
        tokens.push_back(event.subscribe([&](int) {
            calls.push_back("edit");
            if (!edited) {
                edited = true;
                c.edit(event, tokens, calls);
            }
        }));
        tokens.push_back(event.subscribe([&calls](int) { calls.push_back("b"); }));
        tokens.push_back(event.subscribe([&calls](int) { calls.push_back("c"); }));

        event.raise(0);
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        event.raise(0);
        EXPECT_EQ(calls, c.secondRaise);
    }
}

TYPED_TEST(EventBehaviour, NestedRaiseSeesListenersAddedBeforeItStarted) {
    TypeParam event;
    std::vector<std::string> calls;
    // Lets "b" be added only by the outermost call, so the nested raises don't add more of them.
    bool added = false;
    event.subscribe([&](int depth) {
        calls.push_back("a" + std::to_string(depth));
        if (!added) {
            added = true;
            event.subscribe([&calls](int d) { calls.push_back("b" + std::to_string(d)); });
        }
        // Ends the recursion at depth 2, giving three raises in all, for depths 0, 1 and 2.
        if (depth < 2) {
            event.raise(depth + 1);
        }
    });
    event.subscribe([&calls](int d) { calls.push_back("c" + std::to_string(d)); });

    event.raise(0);
    // The outer raise keeps its own snapshot; the nested ones started after "b" was added.
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "a2", "c2", "b2", "c1", "b1", "c0"}));
    EXPECT_EQ(event.size(), 3u);
}

TYPED_TEST(EventBehaviour, CopyStartsEmptyAndMoveTakesListeners) {
    std::vector<std::string> calls;
    TypeParam original;
    const Subscription token =
        original.subscribe([&calls](int v) { calls.push_back("o" + std::to_string(v)); });

    TypeParam copy(original);
    EXPECT_TRUE(copy.empty());
    copy.raise(1);
    EXPECT_TRUE(calls.empty());

    TypeParam assigned;
    assigned.subscribe([&calls](int) { calls.push_back("assigned"); });
    // Copy assignment empties the target as well: its own listener is dropped and none is taken
    // from the source, which keeps its one.
    assigned = original;
    EXPECT_TRUE(assigned.empty());
    EXPECT_EQ(original.size(), 1u);

    TypeParam moved(std::move(original));
    moved.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"o2"}));

    TypeParam target;
    target.subscribe([&calls](int) { calls.push_back("replaced"); });
    // Move assignment replaces what the target had, so "replaced" never appears in the log.
    target = std::move(moved);
    target.raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"o2", "o3"}));

    // The token still names the listener after it moved.
    EXPECT_TRUE(target.unsubscribe(token));
    EXPECT_TRUE(target.empty());
}

// An owner copied by value leaves its listeners behind.
TYPED_TEST(EventBehaviour, CopyingAnOwnerLeavesTheCopyWithoutListeners) {
    struct Health {
        int points = 10;
        TypeParam changed;
    };
    int calls = 0;
    Health original;
    original.changed.subscribe([&calls](int) { ++calls; });
    // Uses the implicit copy constructor, so points is copied as usual while the event member
    // starts out empty.
    Health clone = original;
    clone.changed.raise(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(clone.points, 10);
    original.changed.raise(1);
    EXPECT_EQ(calls, 1);
}

TYPED_TEST(EventBehaviour, ListenerMayMoveItsEventAwayDuringARaise) {
    std::vector<std::string> calls;
    TypeParam source;
    TypeParam destination;
    source.subscribe([&](int) {
        calls.push_back("first");
        // Moves the listeners to another event while one of them is running. The raise in progress
        // must not depend on the source still holding them, as "second" has yet to run.
        destination = std::move(source);
    });
    source.subscribe([&calls](int) { calls.push_back("second"); });

    source.raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(destination.size(), 2u);
}

// Counts its own copies in an int shared by the copies. Declaring the copy constructor leaves the
// type without a move constructor, so a move would be counted as a copy too.
struct CopyCounter {
    explicit CopyCounter(int* copies) : copies_(copies) {}
    CopyCounter(const CopyCounter& other) : copies_(other.copies_) { ++*copies_; }
    CopyCounter& operator=(const CopyCounter&) = delete;
    int* copies_;
};

template <class E>
class EventArguments : public ::testing::Test {};

// Wraps a class template in a plain type, because a type list can't hold templates. A test picks
// the arguments itself, so Of<int> on the first wrapper is Event<int>.
template <template <class...> class E>
struct EventTemplate {
    template <class... A>
    using Of = E<A...>;
};
using EventTemplates = ::testing::Types<EventTemplate<Event>, EventTemplate<ConcurrentEvent>>;
TYPED_TEST_SUITE(EventArguments, EventTemplates);

TYPED_TEST(EventArguments, ReferenceArgumentsReachListenersUncopied) {
    typename TypeParam::template Of<const std::string&, int&> event;
    const std::string text = "payload";
    int total = 0;
    event.subscribe([&text](const std::string& seen, int& sum) {
        // Comparing addresses shows that the listener got the caller's own string, not an equal
        // copy.
        EXPECT_EQ(&seen, &text);
        sum += 1;
    });
    event.subscribe([](const std::string&, int& sum) { sum += 10; });
    event.raise(text, total);
    // Both listeners add to the caller's variable: 1 + 10.
    EXPECT_EQ(total, 11);
}

TYPED_TEST(EventArguments, ByValueArgumentIsCopiedOncePerListener) {
    typename TypeParam::template Of<CopyCounter> event;
    event.subscribe([](const CopyCounter&) {});
    event.subscribe([](const CopyCounter&) {});
    int copies = 0;
    const CopyCounter argument(&copies);
    event.raise(argument);
    // The listeners take a const reference and add no copies of their own, so the count is one for
    // each of the two listeners, with none extra for raise() itself.
    EXPECT_EQ(copies, 2);
}

// A listener removed during a raise stays alive for that raise and is released when it ends, even
// when a listener throws.
TYPED_TEST(EventArguments, RemovedListenerIsReleasedWhenTheRaiseEnds) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throwing listener" : "returning listener");
        typename TypeParam::template Of<int> event;
        auto captured = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = captured;
        Subscription token = 0;
        // The token is captured by reference because it gets its value only after subscribe()
        // returns; captured by value it would still be 0 and remove nothing.
        token = event.subscribe([&event, &token, captured, throws](int) {
            event.unsubscribe(token);
            // Touches the lambda's own capture after the listener was removed, which is valid only
            // if the raise keeps the callable alive.
            ++*captured;
            if (throws) {
                throw std::runtime_error("listener failed");
            }
        });
        // Leaves the listener as the only owner, so the weak pointer expires exactly when the
        // event releases that listener.
        captured.reset();
        int later = 0;
        event.subscribe([&later](int) { ++later; });

        if (throws) {
            EXPECT_THROW(event.raise(1), std::runtime_error);
        } else {
            event.raise(1);
        }
        EXPECT_TRUE(watch.expired());
        event.raise(2);
        // The exception ends the first raise before the second listener's turn, so only the second
        // raise counts there: 1. Without it both raises count: 2. The throwing listener is gone by
        // then.
        EXPECT_EQ(later, throws ? 1 : 2);
    }
}

// Threads subscribing and unsubscribing while others raise: no edit may be lost, and a listener
// present throughout sees every raise.
TEST(ConcurrentEventContention, EditsAreNotLostAndEveryRaiseIsSeen) {
    // These give 3 × 2000 = 6000 raises against 3 × 150 × 5 = 2250 subscriptions and as many
    // removals, each round having four lambdas and one member listener.
    constexpr int kRaisers = 3;
    constexpr int kRaisesEach = 2000;
    constexpr int kEditors = 3;
    constexpr int kRoundsEach = 150;
    constexpr int kListenersPerRound = 4;

    struct Counter {
        std::atomic<int> calls{0};
        void onRaise(int) { calls.fetch_add(1, std::memory_order_relaxed); }
    };
    // A raise may still run a listener just removed, so the objects outlive every thread.
    std::array<Counter, kEditors> counters;

    ConcurrentEvent<int> event;
    std::atomic<long> permanentCalls{0};
    // Subscribed before the first thread starts and never removed, so no raise can begin without
    // it.
    event.subscribe([&permanentCalls](int) { permanentCalls.fetch_add(1); });

    std::atomic<int> lostRemovals{0};
    std::atomic<int> transientCalls{0};
    std::vector<std::thread> threads;
    for (int e = 0; e < kEditors; ++e) {
        threads.emplace_back([&, e] {
            // One object for each editor, so removal by object and method can match only that
            // thread's own subscription.
            Counter& counter = counters[static_cast<std::size_t>(e)];
            for (int round = 0; round < kRoundsEach; ++round) {
                std::vector<Subscription> tokens;
                for (int i = 0; i < kListenersPerRound; ++i) {
                    tokens.push_back(event.subscribe([&transientCalls](int) {
                        transientCalls.fetch_add(1, std::memory_order_relaxed);
                    }));
                }
                event.subscribe(&counter, &Counter::onRaise);
                for (Subscription token : tokens) {
                    // Nobody else holds this token, so false means that another thread's edit
                    // wiped out this subscription.
                    if (!event.unsubscribe(token)) {
                        lostRemovals.fetch_add(1);
                    }
                }
                if (!event.unsubscribe(&counter, &Counter::onRaise)) {
                    lostRemovals.fetch_add(1);
                }
            }
        });
    }
    for (int r = 0; r < kRaisers; ++r) {
        threads.emplace_back([&event] {
            for (int i = 0; i < kRaisesEach; ++i) {
                event.raise(i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(lostRemovals.load(), 0);
    // One call for each of the 6000 raises; fewer would mean that a raise saw a list without the
    // permanent listener.
    EXPECT_EQ(permanentCalls.load(), static_cast<long>(kRaisers) * kRaisesEach);
    // Only the permanent listener may remain. A larger size would mean that a removal was undone
    // by an edit made at the same time.
    EXPECT_EQ(event.size(), 1u);
}

}  // namespace
}  // namespace engine
