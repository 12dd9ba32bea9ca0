#pragma once
// The sharing service's failure: its message is written for the user and shown as it stands,
// without a lead sentence.

#include "core/errors.h"

namespace velumo::services {

class ShareError : public Failure {
public:
    using Failure::Failure;
};

}  // namespace velumo::services
