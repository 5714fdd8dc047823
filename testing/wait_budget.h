#pragma once

#include <algorithm>
#include <chrono>

// One deadline for a series of waits (the rows of a table, the keys of a
// loop): the time they spend waiting, all told. Each wait is given what is
// left, at most `eachWait`; what it took is taken off when it returns. A
// program that stops answering costs the series its budget once, not every
// wait its own deadline, and one row that fails leaves the others time; the
// work between the waits (starting a program, a pause a test makes on
// purpose) costs none of it.
class WaitBudget {
public:
    using Milliseconds = std::chrono::milliseconds;

    explicit WaitBudget(Milliseconds total, Milliseconds eachWait = Milliseconds::max())
        : left_(total), eachWait_(eachWait)
    {
    }

    // The deadline of one wait, given as its argument: the time counts until
    // the end of the statement, so keep it no longer (waits chained in one
    // statement count once). Once the budget is spent it is none, and a wait
    // given none looks at its condition once.
    class Slice {
    public:
        operator Milliseconds() const { return given_; }
        ~Slice() { budget_.close(); }
        Slice(const Slice&) = delete;
        Slice& operator=(const Slice&) = delete;

    private:
        friend class WaitBudget;
        Slice(WaitBudget& budget, Milliseconds given) : budget_(budget), given_(given) {}
        WaitBudget& budget_;
        Milliseconds given_;
    };

    Slice next()
    {
        if (open_++ == 0) since_ = Clock::now();
        return Slice(*this, std::min(eachWait_, left()));
    }

private:
    using Clock = std::chrono::steady_clock;

    Milliseconds left() const
    {
        if (open_ == 0) return left_;
        return std::max(Milliseconds(0),
                        left_ - std::chrono::duration_cast<Milliseconds>(Clock::now() - since_));
    }
    void close()
    {
        const Milliseconds remaining = left();
        if (--open_ == 0) left_ = remaining;
    }

    Milliseconds left_;
    Milliseconds eachWait_;
    int open_ = 0;  // slices not yet ended: the time since the first of them counts
    Clock::time_point since_;
};
