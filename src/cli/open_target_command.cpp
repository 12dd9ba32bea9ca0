// velumo-cli open-target VALUE: the path or address a command-line value or velumo: address names,
// on one line; nothing when it names nothing.

#include <iostream>

#include "command.h"
#include "services/open_target.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    const QString target = services::parse_open_target(QString::fromStdString(args.positional(0)));
    if (!target.isEmpty())
        std::cout << target.toStdString() << '\n';
    return 0;
}

}  // namespace

Command open_target_command() { return {"open-target", "open-target VALUE", 1, {}, run}; }

}  // namespace velumo::cli
