#pragma once
// The environment helper programs (the recognition engine, the mail hand-off) are started with.

#include <QProcessEnvironment>

namespace velumo {

// The program's own environment without the variables it takes secrets from (every VELUMO_
// variable that names a password: VELUMO_PASSWORD, VELUMO_CERT_PASSWORD, ...). A helper has no
// use for them, and another user's process could read them from it.
QProcessEnvironment child_environment();

}  // namespace velumo
