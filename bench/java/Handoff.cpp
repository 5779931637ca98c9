// Two threads hand values through a one-value slot, as Handoff.java: a
// mutex and a condition variable for the monitor, put and take waiting
// while it is full or empty and notifying the other side.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class Slot {
public:
    void put(int v)
    {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [this] { return !full_; });
        value_ = v;
        full_ = true;
        changed_.notify_one();
    }

    int take()
    {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [this] { return full_; });
        full_ = false;
        changed_.notify_one();
        return value_;
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    int value_ = 0;
    bool full_ = false;
};

int main(int argc, char **argv)
{
    const int n = (argc > 1 ? std::atoi(argv[1]) : 1) * 1000;
    Slot slot;
    std::thread producer([&] {
        for (int i = 0; i < n; i++)
            slot.put(i * 7 + 3);
    });
    int sum = 0;
    for (int i = 0; i < n; i++)
        sum = (sum * 31 + slot.take()) & 0x3fffffff;
    producer.join();
    std::printf("%d\n", sum);
    return 0;
}
