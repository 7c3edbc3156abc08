#pragma once
// Runs a function on a thread with a small stack, so that work recursing once per level of a
// deep tree fails in a test where a normal stack would hide it until the tree is far deeper.

#include <functional>
#include <pthread.h>

namespace lx::test {

inline void runOnSmallStack(std::function<void()> body, std::size_t stackBytes = 128 * 1024) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    auto trampoline = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    if (pthread_create(&thread, &attr, trampoline, &body) == 0)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

} // namespace lx::test
