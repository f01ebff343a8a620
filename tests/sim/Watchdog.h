#pragma once
// Ends the test program when a call outlasts its bound, naming the call: a
// fault that turns a wait or a refusal into an endless run then fails in
// seconds instead of at CTest's timeout.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class TWatchdog {
public:
    explicit TWatchdog(std::string what, std::chrono::seconds bound = std::chrono::seconds(20))
        : Thread([this, what = std::move(what), bound] {
              std::unique_lock lock(M);
              if (!Ended.wait_for(lock, bound, [this] { return Finished; })) {
                  std::fprintf(stderr, "watchdog: %s did not end within %lld s\n", what.c_str(),
                               static_cast<long long>(bound.count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          })
    {}
    ~TWatchdog()
    {
        {
            const std::lock_guard lock(M);
            Finished = true;
        }
        Ended.notify_one();
        Thread.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex M;
    std::condition_variable Ended;
    bool Finished = false;
    std::thread Thread; // last: it starts once the rest is made
};
