#pragma once
// One place where a search query was found.

#include "geometry.h"

namespace velumo {

struct SearchHit {
    int page = 0;  // from 0
    Rect rect;     // page space
    friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

}  // namespace velumo
