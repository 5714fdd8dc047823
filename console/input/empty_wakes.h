#pragma once

// Woken time after time for input that is not there: what a terminal that
// has stopped answering does, though it still looks like one. Any byte
// read starts the count again, so a long session of typing never adds up
// to it.
class EmptyWakes {
public:
    static constexpr int LIMIT = 50;

    void byteRead() { count_ = 0; }
    // The key wait woke and found nothing to read; true once that has
    // happened more than LIMIT times in a row.
    bool wokeForNothing() { return ++count_ > LIMIT; }

private:
    int count_ = 0;
};
