#pragma once
// Things joined into groups one pair at a time (a union-find), for boxes that touch.

#include <cstddef>
#include <numeric>
#include <vector>

namespace velumo::engine {

class _Groups {
public:
    explicit _Groups(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }

    // The group's first-met member, the same for all its members.
    std::size_t root(std::size_t i) {
        while (parent_[i] != i)
            i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

private:
    std::vector<std::size_t> parent_;
};

}  // namespace velumo::engine
